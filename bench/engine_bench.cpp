// Engine figures: stream creation against clip size, play to first sample in
// the device callback, and decoding cost through the engine's mixer against
// bare libmpg123 on the same bytes. Clips are the board's own, read from
// assets/data/clips.
//
//   build/bin/engine_bench                       (SDL's dummy driver)
//   SDL_AUDIODRIVER=pulseaudio build/bin/engine_bench --benchmark_filter=FirstSample
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <stdlib.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "null_output.h"
#include "sdl_backend.h"

namespace {

using sb::engine::DeviceBackend;
using sb::engine::Engine;
using sb::engine::Output;
using sb::engine::OutputChoice;
using sb::engine::Renderer;

const std::vector<unsigned char>& clip(int number) {
  static std::map<int, std::vector<unsigned char>> cache;
  auto& bytes = cache[number];
  if (bytes.empty()) {
    std::ifstream in(std::string(SB_CLIP_DIR) + "/clip_" + std::to_string(number) + ".mp3",
                     std::ios::binary);
    if (!in) throw std::runtime_error("missing clip " + std::to_string(number));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

// An output that never pulls by itself: the benchmark pulls.
class ManualBackend final : public DeviceBackend {
 public:
  std::optional<std::vector<std::string>> list_outputs() override { return std::vector<std::string>{}; }
  std::unique_ptr<Output> open(const OutputChoice&, int, Renderer&) override {
    return std::make_unique<Output>();
  }
};

// --- Stream creation against clip size -------------------------------------

void BM_CreateStream(benchmark::State& state) {
  const auto& bytes = clip(static_cast<int>(state.range(0)));
  ManualBackend backend;
  Engine engine(backend);
  engine.init(-1, 44100);
  for (auto _ : state) {
    const uint32_t h = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
    benchmark::DoNotOptimize(h);
    engine.free_stream(h);
  }
  state.counters["clip_bytes"] = static_cast<double>(bytes.size());
}
// clip 17: 7,941 bytes, 0.5 s, bare frames; clip 40: 14,255 bytes with an ID3v2
// tag and an ID3v1 tail; clip 32: 1,071,690 bytes, 66.7 s, with tag, zero run
// and tail. Creation reads headers only, so the cost follows the container,
// not the size.
BENCHMARK(BM_CreateStream)->Arg(17)->Arg(40)->Arg(32)->Repetitions(5)->ReportAggregatesOnly(true);

// --- Play to first sample in the device callback ----------------------------

// Passes the engine's renderer through and notes when a block first carries
// sound after `armed` was set.
class Probe final : public Renderer {
 public:
  explicit Probe(Renderer& inner) : inner_(inner) {}
  void render(float* out, int frames) noexcept override {
    inner_.render(out, frames);
    if (!armed.load(std::memory_order_acquire)) return;
    for (int i = 0; i < 2 * frames; ++i) {
      if (out[i] != 0.0f) {
        heard_at.store(std::chrono::steady_clock::now().time_since_epoch().count());
        armed.store(false, std::memory_order_release);
        return;
      }
    }
  }
  std::atomic<bool> armed{false};
  std::atomic<std::chrono::steady_clock::rep> heard_at{0};

 private:
  Renderer& inner_;
};

class ProbingBackend final : public DeviceBackend {
 public:
  std::optional<std::vector<std::string>> list_outputs() override { return inner_->list_outputs(); }
  std::unique_ptr<Output> open(const OutputChoice& choice, int rate, Renderer& renderer) override {
    probe = std::make_unique<Probe>(renderer);
    return inner_->open(choice, rate, *probe);
  }
  std::unique_ptr<Probe> probe;

 private:
  std::unique_ptr<DeviceBackend> inner_ = sb::engine::make_sdl_backend();
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// From the start of play_clip's engine calls (create, play, volume) to the
// end of the device callback that mixed the clip's first samples.
void BM_PlayToFirstSample(benchmark::State& state) {
  // SDL's dummy driver unless the caller chose one.
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
#ifdef _WIN32
    ::_putenv_s("SDL_AUDIODRIVER", "dummy");
#else
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
  }
  ProbingBackend backend;
  Engine engine(backend);
  if (engine.init(-1, 44100) == 0) {
    state.SkipWithError("no output device");
    return;
  }
  const auto& bytes = clip(17);
  std::vector<double> latencies;
  uint32_t current = 0;
  for (auto _ : state) {
    engine.stop(current);
    engine.free_stream(current);
    backend.probe->armed.store(true, std::memory_order_release);
    const auto start = std::chrono::steady_clock::now();
    current = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
    engine.play(current, 1);
    engine.set_attribute(current, SB_ENGINE_ATTRIB_VOLUME, 1.0f);
    while (backend.probe->armed.load(std::memory_order_acquire)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const auto heard = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(backend.probe->heard_at.load()));
    const double seconds = std::chrono::duration<double>(heard - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1000.0);
    // Let the next start fall at a different point of the device's cycle.
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + 731 * (latencies.size() % 16)));
  }
  engine.free();
  state.counters["median_ms"] = percentile(latencies, 0.5);
  state.counters["p90_ms"] = percentile(latencies, 0.9);
  state.counters["max_ms"] = percentile(latencies, 1.0);
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// --- Decoding cost: engine's mixer path against bare libmpg123 --------------

struct View {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};
ssize_t view_read(void* handle, void* buffer, size_t count) {
  auto* v = static_cast<View*>(handle);
  const std::size_t n = std::min(count, v->size - v->pos);
  std::memcpy(buffer, v->data + v->pos, n);
  v->pos += n;
  return static_cast<ssize_t>(n);
}
off_t view_seek(void* handle, off_t offset, int whence) {
  auto* v = static_cast<View*>(handle);
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(v->pos)
                                                                 : static_cast<off_t>(v->size);
  if (base + offset < 0 || base + offset > static_cast<off_t>(v->size)) return -1;
  v->pos = static_cast<std::size_t>(base + offset);
  return base + offset;
}

// Seconds of audio in a clip, as libmpg123 decodes it.
double decode_bare(const std::vector<unsigned char>& bytes) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  View view{bytes.data(), bytes.size(), 0};
  mpg123_replace_reader_handle(mh, view_read, view_seek, nullptr);
  mpg123_open_handle(mh, &view);
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  mpg123_getformat(mh, &rate, &channels, &encoding);
  off_t frame = 0;
  unsigned char* audio = nullptr;
  size_t length = 0;
  std::size_t samples = 0;
  int rc;
  while ((rc = mpg123_decode_frame(mh, &frame, &audio, &length)) == MPG123_OK ||
         rc == MPG123_NEW_FORMAT) {
    benchmark::DoNotOptimize(audio);
    samples += length / sizeof(float);
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  return static_cast<double>(samples) / channels / static_cast<double>(rate);
}

void BM_DecodeBareLibmpg123(benchmark::State& state) {
  const auto& bytes = clip(static_cast<int>(state.range(0)));
  double seconds = 0;
  for (auto _ : state) seconds += decode_bare(bytes);
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// The same bytes through create, play and the mixer at 44.1 kHz stereo, in
// the blocks the device pulls.
void BM_DecodeThroughMixer(benchmark::State& state) {
  const auto& bytes = clip(static_cast<int>(state.range(0)));
  ManualBackend backend;
  Engine engine(backend);
  engine.init(-1, 44100);
  std::vector<float> block(2 * sb::engine::kOutputBlockFrames);
  double seconds = 0;
  for (auto _ : state) {
    const uint32_t h = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
    engine.play(h, 1);
    std::size_t frames = 0;
    while (engine.is_playing(h)) {
      engine.render(block.data(), sb::engine::kOutputBlockFrames);
      benchmark::DoNotOptimize(block.data());
      frames += sb::engine::kOutputBlockFrames;
    }
    engine.free_stream(h);
    seconds += static_cast<double>(frames) / 44100.0;
  }
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// clip 32: MPEG-1 128 kbit/s 44.1 kHz stereo (no rate change);
// clip 58: MPEG-2 128 kbit/s 22.05 kHz joint; clip 56: MPEG-2 32 kbit/s 24 kHz mono.
BENCHMARK(BM_DecodeBareLibmpg123)->Arg(32)->Arg(58)->Arg(56)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeThroughMixer)->Arg(32)->Arg(58)->Arg(56)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
