// Conversion through libsyn123, the resampler that ships with libmpg123.
//
// Chosen by measurement (bench/engine_bench.cpp, BM_Convert*): against
// libsoxr and libsamplerate it is the cheapest per second of audio at a
// quality well above what the clips carry (over 100 dB below the tone), it
// has no look-ahead (each call gives all the output its input makes, so
// there is nothing to drain and lengths are exact by construction), and it
// is part of the mpg123 sources the engine is built from anyway, so no other
// library is needed on any platform. libsoxr is cheaper still and cleaner,
// but costs another library on every platform and holds input back.
#include <syn123.h>

#include <algorithm>
#include <new>
#include <vector>

#include "converter.h"

namespace sb::engine {
namespace {

// Mono spread to both sides, in place: out holds `frames` mono samples at
// its start and is wide enough for `frames` stereo frames.
void widen_in_place(float* out, std::size_t frames) noexcept {
  for (std::size_t i = frames; i-- > 0;) {
    out[2 * i + 1] = out[i];
    out[2 * i] = out[i];
  }
}

// Same rate: the stereo input as it is.
class Unchanged final : public Converter {
 public:
  std::size_t max_output(std::size_t in_frames) const noexcept override { return in_frames; }
  std::size_t convert(const float* in, std::size_t in_frames, bool, float* out) noexcept override {
    std::copy(in, in + 2 * in_frames, out);
    return in_frames;
  }
  std::size_t drain(float*, std::size_t) noexcept override { return 0; }
  void reset() noexcept override {}
};

class Syn123Converter final : public Converter {
 public:
  // Throws std::bad_alloc.
  Syn123Converter(syn123_handle* handle, long in_rate, int channels, long out_rate)
      : handle_(handle),
        in_rate_(in_rate),
        out_rate_(out_rate),
        channels_(channels),
        one_channel_(channels == 1 ? kMaxInFrames : 0) {}
  ~Syn123Converter() override { syn123_del(handle_); }

  bool setup() noexcept {
    // The full-quality mode: the cheaper "dirty" one saves little on these
    // rates and lets more aliasing through.
    return syn123_setup_resample(handle_, in_rate_, out_rate_, channels_, 0, 0) == SYN123_OK;
  }
  std::size_t max_output(std::size_t in_frames) const noexcept override {
    return syn123_resample_count(in_rate_, out_rate_, in_frames);
  }
  std::size_t convert(const float* in, std::size_t in_frames, bool mono,
                      float* out) noexcept override {
    if (in_frames == 0 || in_frames > kMaxInFrames) return 0;
    if (channels_ == 2) {
      // libsyn123 takes the input as writable but only reads it.
      return syn123_resample(handle_, out, const_cast<float*>(in), in_frames);
    }
    float* one = one_channel_.data();
    for (std::size_t i = 0; i < in_frames; ++i) {
      one[i] = mono ? in[2 * i] : 0.5f * (in[2 * i] + in[2 * i + 1]);
    }
    const std::size_t made = syn123_resample(handle_, out, one, in_frames);
    widen_in_place(out, made);
    return made;
  }
  // No look-ahead: every call already gave all its output.
  std::size_t drain(float*, std::size_t) noexcept override { return 0; }
  void reset() noexcept override {
    // Setting up again with the same rates keeps the history; clearing the
    // setup first drops it. Cannot fail with rates that were accepted once.
    syn123_setup_resample(handle_, 0, 0, 0, 0, 0);
    setup();
  }

 private:
  syn123_handle* handle_;
  long in_rate_;
  long out_rate_;
  int channels_;
  std::vector<float> one_channel_;  // the channel converted, for a clip that begins mono
};

}  // namespace

std::unique_ptr<Converter> make_converter(long in_rate, int in_channels, long out_rate) {
  if (in_rate <= 0 || out_rate <= 0 || in_channels < 1 || in_channels > 2) return nullptr;
  if (in_rate == out_rate) return std::unique_ptr<Converter>(new (std::nothrow) Unchanged);
  syn123_handle* handle = syn123_new(out_rate, in_channels, MPG123_ENC_FLOAT_32, 0, nullptr);
  if (handle == nullptr) return nullptr;
  std::unique_ptr<Syn123Converter> converter;
  try {
    converter.reset(new Syn123Converter(handle, in_rate, in_channels, out_rate));
  } catch (...) {
    syn123_del(handle);
    return nullptr;
  }
  if (!converter->setup()) return nullptr;
  return converter;
}

}  // namespace sb::engine
