// ClickSound: plays the built-in click of 超级按钮2 on the desktop's default
// sound output (QAudioSink), independent of the board's audio engine.
//
// The samples are read straight from the embedded WAV bytes: no file is ever
// written, so nothing is left behind on any way out of the process. Without
// an audio device, or with bytes that hold no plain PCM WAV, play() stays
// silent; it never fails the window. UI thread only.
#pragma once

#include <QAudioFormat>
#include <QObject>
#include <optional>
#include <span>

#include "assets/asset_blob.h"

class QAudioSink;
class QBuffer;

namespace sb {

// The format and the samples of a PCM WAV file (integer 8, 16 or 32 bits,
// any channel count), or nothing. The samples point into `wav`.
struct WavSamples {
  QAudioFormat format;
  std::span<const unsigned char> samples;
};
std::optional<WavSamples> parse_pcm_wav(std::span<const unsigned char> wav);

class ClickSound : public QObject {
  Q_OBJECT

 public:
  explicit ClickSound(AssetBlob wav, QObject* parent = nullptr);
  ~ClickSound() override;

  // Makes the player if not done yet. A player costs memory and a
  // sound-server connection, so it waits until a button that clicks can be
  // seen (see prepare_when_shown), but comes before any click.
  void prepare() { load(); }
  // Calls prepare() the first time `widget` is shown.
  void prepare_when_shown(QObject* widget);

  // Starts the click from its beginning; returns at once.
  void play();
  // Whether a player was made over the click's samples (tests).
  bool has_player() const { return sink_ != nullptr; }
  // How many times play() started the player (tests).
  int plays() const { return plays_; }

 private:
  void load();
  bool eventFilter(QObject* watched, QEvent* event) override;

  AssetBlob wav_;
  QAudioSink* sink_ = nullptr;
  QBuffer* samples_ = nullptr;
  bool loaded_ = false;
  int plays_ = 0;
};

}  // namespace sb
