#include "mp3_source.h"

#include <mpg123.h>
#include <sys/types.h>

#include <cstring>
#include <new>

namespace sb::engine {
namespace {

ssize_t read_bytes(void* handle, void* buffer, size_t count) {
  auto* v = static_cast<MemoryView*>(handle);
  std::size_t left = v->size - v->pos;
  std::size_t n = count < left ? count : left;
  std::memcpy(buffer, v->data + v->pos, n);
  v->pos += n;
  return static_cast<ssize_t>(n);
}

off_t seek_bytes(void* handle, off_t offset, int whence) {
  auto* v = static_cast<MemoryView*>(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off_t>(v->pos);
  else if (whence == SEEK_END) base = static_cast<off_t>(v->size);
  else if (whence != SEEK_SET) return -1;
  if (offset > static_cast<off_t>(v->size) - base || offset < -base) return -1;
  v->pos = static_cast<std::size_t>(base + offset);
  return base + offset;
}

// The shape of the MPEG audio frame whose header starts at `p`: its rate
// and samples per channel. Zeros when the bytes there are no frame header.
struct FrameShape {
  long rate = 0;
  int samples = 0;
};

FrameShape frame_shape(const unsigned char* p, std::size_t left) {
  if (left < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return {};
  const int version = (p[1] >> 3) & 3;      // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
  const int layer = 4 - ((p[1] >> 1) & 3);  // 4: reserved
  const int bitrate = p[2] >> 4;            // 15: not allowed
  const int rate_index = (p[2] >> 2) & 3;   // 3: reserved
  if (version == 1 || layer == 4 || bitrate == 15 || rate_index == 3) return {};
  constexpr long kMpeg1Rates[] = {44100, 48000, 32000};
  const int halvings = version == 3 ? 0 : version == 2 ? 1 : 2;
  const int samples = layer == 1 ? 384 : layer == 3 && version != 3 ? 576 : 1152;
  return {kMpeg1Rates[rate_index] >> halvings, samples};
}

// Past the tags a file may start or end with (ID3v2 at its start, ID3v1 at
// its end), as found between two files joined end to end.
std::size_t skip_tags(const MemoryView& v, std::size_t pos) {
  for (int tags = 0; tags < 4 && pos < v.size; ++tags) {
    const unsigned char* p = v.data + pos;
    const std::size_t left = v.size - pos;
    if (left >= 10 && std::memcmp(p, "ID3", 3) == 0) {
      const std::size_t body = (std::size_t{p[6]} & 0x7F) << 21 | (std::size_t{p[7]} & 0x7F) << 14 |
                               (std::size_t{p[8]} & 0x7F) << 7 | (std::size_t{p[9]} & 0x7F);
      pos += 10 + body + ((p[5] & 0x10) != 0 ? 10 : 0);
    } else if (left >= 128 && std::memcmp(p, "TAG", 3) == 0) {
      pos += 128;
    } else {
      break;
    }
  }
  return pos;
}

bool library_ready() {
  static const bool ok = [] {
    // Still required by older libmpg123 releases; a no-op in newer ones.
    return mpg123_init() == MPG123_OK;
  }();
  return ok;
}

}  // namespace

Mp3Source::~Mp3Source() {
  if (handle_ != nullptr) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

std::unique_ptr<Mp3Source> Mp3Source::open(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0 || !library_ready()) return nullptr;
  std::unique_ptr<Mp3Source> source(new (std::nothrow) Mp3Source);
  if (!source) return nullptr;
  source->reader_ = MemoryView{data, size, 0};
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (mh == nullptr) return nullptr;
  source->handle_ = mh;
  // Quiet: libmpg123 otherwise prints resync notes on junk between tags and
  // frames. Gapless: encoder delay and padding are trimmed where a LAME/Info
  // header says how much. Tags are skipped unread: nobody shows them. No
  // resampling inside libmpg123: its own is a crude drop-sample one, and the
  // stream's converter does it properly. Always stereo: libmpg123 spreads a
  // mono frame to both sides itself, so a clip whose channel count changes
  // midway (two clips joined end to end) never changes format for the
  // decoder's buffers or the voice.
  bool ok = mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2,
                         0.0) == MPG123_OK &&
            mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0) == MPG123_OK &&
            mpg123_format_none(mh) == MPG123_OK;
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; ok && i < rate_count; ++i) {
    ok = mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
  }
  ok = ok && mpg123_replace_reader_handle(mh, read_bytes, seek_bytes, nullptr) == MPG123_OK &&
       mpg123_open_handle(mh, &source->reader_) == MPG123_OK && source->read_format();
  if (!ok) return nullptr;
  return source;
}

bool Mp3Source::read_format() {
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
  if (rate <= 0 || channels != 2 || encoding != MPG123_ENC_FLOAT_32) return false;
  format_ = Mp3Format{rate, channels};
  read_mode();
  return true;
}

void Mp3Source::read_mode() {
  mpg123_frameinfo info{};
  mono_ = mpg123_info(handle_, &info) == MPG123_OK && info.mode == MPG123_M_MONO;
}

Mp3Source::Result Mp3Source::next_frame(std::span<const float>& samples) {
  samples = {};
  if (!same_shape_ahead()) return Result::end;
  off_t frame_number = 0;
  unsigned char* audio = nullptr;
  size_t bytes = 0;
  int rc = mpg123_decode_frame(handle_, &frame_number, &audio, &bytes);
  if (rc == MPG123_NEW_FORMAT) {
    if (!read_format()) return Result::end;
    return Result::format_changed;
  }
  if (rc != MPG123_OK) return Result::end;
  read_mode();
  samples = std::span<const float>(reinterpret_cast<const float*>(audio), bytes / sizeof(float));
  return Result::frame;
}

bool Mp3Source::same_shape_ahead() {
  // libmpg123 reads a frame's header and body when it decodes it and never
  // further, so the reader stands where the next frame's header is.
  const std::size_t pos = skip_tags(reader_, reader_.pos);
  if (pos >= reader_.size) return true;
  const FrameShape next = frame_shape(reader_.data + pos, reader_.size - pos);
  if (next.rate == 0) return true;  // junk: libmpg123 finds its way past it
  if (next.rate != format_.rate) return false;
  if (samples_per_frame_ == 0) samples_per_frame_ = next.samples;
  return next.samples == samples_per_frame_;
}

bool Mp3Source::rewind() {
  // Reopening rather than seeking: a seek to 0 leaves the synthesis filter's
  // history behind, so a replay would differ from the first play in its last
  // bits. Opening parses one header again; still nothing is decoded ahead.
  mpg123_close(handle_);
  reader_.pos = 0;
  samples_per_frame_ = 0;
  return mpg123_open_handle(handle_, &reader_) == MPG123_OK && read_format();
}

}  // namespace sb::engine
