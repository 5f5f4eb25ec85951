/*
 * Finds the format and the sample bytes inside an in-memory WAV and plays them through a Qt audio
 * sink. load() parses and builds the buffer and the sink at most once, reached from the event
 * filter at a widget's first show or, failing that, from play(). One sink then serves every click,
 * each time over the reopened buffer. If parsing fails, sink_ stays null and play() returns
 * without a sound.
 */
#include "ui/qt/click_sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QEvent>
#include <QMediaDevices>
#include <cstdint>
#include <string_view>

namespace sb {
namespace {

// The caller makes sure that four bytes can be read at `at`; nothing is checked here.
std::uint32_t le32(std::span<const unsigned char> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t le16(std::span<const unsigned char> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool tag_is(std::span<const unsigned char> b, std::size_t at, std::string_view tag) {
  return std::string_view(reinterpret_cast<const char*>(b.data() + at), 4) == tag;
}

}  // namespace

// Walks the chunks that follow the 12-byte header. A data chunk counts only after an accepted fmt
// chunk; one that comes earlier is stepped over like an unknown chunk.
std::optional<WavSamples> parse_pcm_wav(std::span<const unsigned char> wav) {
  if (wav.size() < 12 || !tag_is(wav, 0, "RIFF") || !tag_is(wav, 8, "WAVE")) return std::nullopt;
  std::optional<QAudioFormat> format;
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const std::size_t size = le32(wav, at + 4);
    const std::size_t body = at + 8;
    // Written as a subtraction because body + size could wrap where size_t has 32 bits. The loop
    // condition already ensures that body is within the data.
    if (size > wav.size() - body) return std::nullopt;
    if (tag_is(wav, at, "fmt ") && size >= 16) {
      const int channels = le16(wav, body + 2);
      const int rate = static_cast<int>(le32(wav, body + 4));
      const int bits = le16(wav, body + 14);
      QAudioFormat f;
      f.setChannelCount(channels);
      f.setSampleRate(rate);
      // Another depth, such as 24 bits, becomes Unknown, which isValid() rejects below.
      f.setSampleFormat(bits == 8    ? QAudioFormat::UInt8
                        : bits == 16 ? QAudioFormat::Int16
                        : bits == 32 ? QAudioFormat::Int32
                                     : QAudioFormat::Unknown);
      if (le16(wav, body) != 1 || !f.isValid()) return std::nullopt;  // PCM only
      format = f;
    } else if (tag_is(wav, at, "data") && format) {
      return WavSamples{*format, wav.subspan(body, size)};
    }
    // A 5-byte body at 20 ends at 25, so the next header is read at 26.
    at = body + size + (size & 1);  // chunks are padded to even lengths
  }
  return std::nullopt;
}

ClickSound::ClickSound(AssetBlob wav, QObject* parent) : QObject(parent), wav_(wav) {}

ClickSound::~ClickSound() {
  delete sink_;  // stops reading the samples before they go
  sink_ = nullptr;
}

void ClickSound::load() {
  if (loaded_) return;
  // Set before the work, so that a failed attempt is not repeated at each click.
  loaded_ = true;
  if (wav_.empty()) return;
  const auto wav = parse_pcm_wav(wav_.bytes());
  if (!wav) return;
  samples_ = new QBuffer(this);
  // Over the embedded bytes themselves: they live as long as the process.
  samples_->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(wav->samples.data()),
                                            static_cast<qsizetype>(wav->samples.size())));
  sink_ = new QAudioSink(QMediaDevices::defaultAudioOutput(), wav->format, this);
}

void ClickSound::prepare_when_shown(QObject* widget) {
  if (!loaded_) widget->installEventFilter(this);
}

bool ClickSound::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    watched->removeEventFilter(this);
    load();
  }
  return QObject::eventFilter(watched, event);
}

void ClickSound::play() {
  load();  // normally done already, when the button was first shown
  if (sink_ == nullptr) return;
  // The sink stops before its buffer is closed under it. Reopening puts the read position back to
  // 0, so a click during a click starts over.
  sink_->stop();
  samples_->close();
  if (!samples_->open(QIODevice::ReadOnly)) return;
  sink_->start(samples_);
  ++plays_;
}

}  // namespace sb
