// Engine figures: stream creation against clip size, play to first sample in
// the device callback, the callback's longest block under a stress run of
// many threads, calls while the sound system is slow to open or close the
// device, and decoding cost through the engine's mixer against bare
// pipelines on the same bytes (libmpg123 alone, libmpg123 resampling by
// itself, and libmpg123 with each conversion library), plus the quality of
// each conversion library on pure tones. Clips are the board's own, read
// from assets/data/clips. Rest and play-to-sound at a sound server are in
// engine_rest_bench.py.
//
//   build/bin/engine_bench                       (SDL's dummy driver)
//   build/bin/engine_bench --benchmark_filter='Decode' --benchmark_repetitions=5
//   build/bin/engine_bench --benchmark_filter='Stress|Quality'
//   SDL_AUDIODRIVER=pulseaudio build/bin/engine_bench --benchmark_filter=FirstSample
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <syn123.h>
#ifdef SB_BENCH_SOXR
#include <soxr.h>
#endif
#ifdef SB_BENCH_SAMPLERATE
#include <samplerate.h>
#endif
#include <stdlib.h>
#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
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
  std::optional<std::vector<std::string>> list_outputs() override {
    return std::vector<std::string>{};
  }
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
  bool render(float* out, int frames) noexcept override {
    const bool busy = inner_.render(out, frames);
    if (!armed.load(std::memory_order_acquire)) return busy;
    for (int i = 0; i < 2 * frames; ++i) {
      if (out[i] != 0.0f) {
        heard_at.store(std::chrono::steady_clock::now().time_since_epoch().count());
        armed.store(false, std::memory_order_release);
        break;
      }
    }
    return busy;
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
  const off_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<off_t>(v->pos)
                                          : static_cast<off_t>(v->size);
  if (base + offset < 0 || base + offset > static_cast<off_t>(v->size)) return -1;
  v->pos = static_cast<std::size_t>(base + offset);
  return base + offset;
}

// --- Conversion candidates, each driven as its library means it to be -----
//
// Every candidate converts 1152-frame chunks of float audio to 44.1 kHz and
// is asked for its whole output, flushing at the end where it holds some back.
struct Candidate {
  virtual ~Candidate() = default;
  // Converts `frames` interleaved frames (nullptr, 0: end of input, flush);
  // returns the output frames (in the input's channel count) written to out.
  virtual std::size_t convert(const float* in, std::size_t frames, float* out) = 0;
};

struct Syn123Candidate final : Candidate {
  Syn123Candidate(long in, long out, int channels, bool dirty) {
    handle = syn123_new(out, channels, MPG123_ENC_FLOAT_32, 0, nullptr);
    syn123_setup_resample(handle, in, out, channels, dirty ? 1 : 0, 0);
  }
  ~Syn123Candidate() override { syn123_del(handle); }
  std::size_t convert(const float* in, std::size_t frames, float* out) override {
    return frames == 0 ? 0 : syn123_resample(handle, out, const_cast<float*>(in), frames);
  }
  syn123_handle* handle;
};

#ifdef SB_BENCH_SOXR
struct SoxrCandidate final : Candidate {
  SoxrCandidate(long in, long out, int channels, unsigned long recipe)
      : ratio(static_cast<double>(out) / static_cast<double>(in)) {
    const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
    soxr = soxr_create(static_cast<double>(in), static_cast<double>(out),
                       static_cast<unsigned>(channels), nullptr, nullptr, &quality, nullptr);
  }
  ~SoxrCandidate() override { soxr_delete(soxr); }
  std::size_t convert(const float* in, std::size_t frames, float* out) override {
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(soxr, in, frames, &used, out,
                 static_cast<std::size_t>(static_cast<double>(frames) * ratio) + 4096, &made);
    return made;
  }
  soxr_t soxr;
  double ratio;
};
#endif

#ifdef SB_BENCH_SAMPLERATE
struct SamplerateCandidate final : Candidate {
  SamplerateCandidate(long in, long out, int channels, int type)
      : ratio(static_cast<double>(out) / static_cast<double>(in)) {
    int error = 0;
    src = src_new(type, channels, &error);
  }
  ~SamplerateCandidate() override { src_delete(src); }
  std::size_t convert(const float* in, std::size_t frames, float* out) override {
    SRC_DATA data{};
    data.data_in = in;
    data.input_frames = static_cast<long>(frames);
    data.data_out = out;
    data.output_frames = static_cast<long>(static_cast<double>(frames) * ratio) + 4096;
    data.src_ratio = ratio;
    data.end_of_input = frames == 0 ? 1 : 0;
    src_process(src, &data);
    return static_cast<std::size_t>(data.output_frames_gen);
  }
  SRC_STATE* src;
  double ratio;
};
#endif

enum CandidateId {
  kSyn123,
  kSyn123Dirty,
  kSoxrHq,
  kSoxrLq,
  kSamplerateFastest,
  kSamplerateLinear,
};
const char* const kCandidateNames[] = {"syn123",  "syn123_dirty",       "soxr_hq",
                                       "soxr_lq", "samplerate_fastest", "samplerate_linear"};

// Nullptr when that library was not found at build time.
std::unique_ptr<Candidate> make_candidate(int id, long in, long out, int channels) {
  switch (id) {
    case kSyn123: return std::make_unique<Syn123Candidate>(in, out, channels, false);
    case kSyn123Dirty: return std::make_unique<Syn123Candidate>(in, out, channels, true);
#ifdef SB_BENCH_SOXR
    case kSoxrHq: return std::make_unique<SoxrCandidate>(in, out, channels, SOXR_HQ);
    case kSoxrLq: return std::make_unique<SoxrCandidate>(in, out, channels, SOXR_LQ);
#endif
#ifdef SB_BENCH_SAMPLERATE
    case kSamplerateFastest:
      return std::make_unique<SamplerateCandidate>(in, out, channels, SRC_SINC_FASTEST);
    case kSamplerateLinear:
      return std::make_unique<SamplerateCandidate>(in, out, channels, SRC_LINEAR);
#endif
    default: return nullptr;
  }
}

// --- The callback under a stress run ----------------------------------------

int64_t thread_cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Times every block the output pulls.
class TimingRenderer final : public Renderer {
 public:
  explicit TimingRenderer(Renderer& inner) : inner_(inner) {}
  bool render(float* out, int frames) noexcept override {
    const auto start = std::chrono::steady_clock::now();
    const int64_t cpu_start = thread_cpu_ns();
    const bool busy = inner_.render(out, frames);
    const int64_t cpu = thread_cpu_ns() - cpu_start;
    const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    // Wall time includes being preempted on a busy machine; CPU time is the
    // mixer's own work.
    if (took > longest_ns.load(std::memory_order_relaxed)) longest_ns.store(took);
    if (cpu > longest_cpu_ns.load(std::memory_order_relaxed)) longest_cpu_ns.store(cpu);
    if (busy) busy_blocks.fetch_add(1, std::memory_order_relaxed);
    // A block that takes longer than the audio it makes is an underrun.
    if (static_cast<double>(took) * 1e-9 > static_cast<double>(frames) / 44100.0) {
      overruns.fetch_add(1, std::memory_order_relaxed);
    }
    blocks.fetch_add(1, std::memory_order_relaxed);
    return busy;
  }
  std::atomic<int64_t> longest_ns{0};
  std::atomic<int64_t> longest_cpu_ns{0};
  std::atomic<int64_t> blocks{0};
  std::atomic<int64_t> busy_blocks{0};
  std::atomic<int64_t> overruns{0};

 private:
  Renderer& inner_;
};

class TimingBackend final : public DeviceBackend {
 public:
  std::optional<std::vector<std::string>> list_outputs() override {
    return std::vector<std::string>{};
  }
  std::unique_ptr<Output> open(const OutputChoice&, int rate, Renderer& renderer) override {
    timing = std::make_unique<TimingRenderer>(renderer);
    return sb::engine::start_null_output(rate, *timing);
  }
  std::unique_ptr<TimingRenderer> timing;
};

// Eight threads create, play (restart and resume), stop, set volume and free
// streams of clips of every kind for two seconds, also each other's, while
// the output pulls in real time. Reports the longest block, blocks that took
// longer than their audio, and blocks in which a stream sat out because an
// API call held its voice (the mixer only ever tries that lock; it takes no
// other).
void BM_CallbackUnderStress(benchmark::State& state) {
  const std::vector<const std::vector<unsigned char>*> clips = {&clip(17), &clip(40), &clip(58),
                                                                &clip(56), &clip(32)};
  for (auto _ : state) {
    TimingBackend backend;
    Engine engine(backend);
    engine.init(0, 44100);
    std::array<std::atomic<uint32_t>, 32> recent{};
    std::atomic<bool> stop{false};
    std::atomic<int64_t> calls{0};
    auto worker = [&](unsigned seed) {
      std::mt19937 random(seed);
      while (!stop.load()) {
        const auto& bytes = *clips[random() % clips.size()];
        const uint32_t h = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
        recent[random() % recent.size()].store(h);
        engine.play(h, 1);
        engine.set_attribute(h, SB_ENGINE_ATTRIB_VOLUME, 0.1f);
        const uint32_t other = recent[random() % recent.size()].load();
        switch (random() % 5) {
          case 0: engine.stop(other); break;
          case 1: engine.free_stream(other); break;
          case 2: engine.play(other, 1); break;
          case 3: engine.play(other, 0); break;
          default: break;
        }
        // Each thread keeps its stream playing a while, so a few dozen play
        // at once, as when every key of the board is pressed together.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        engine.free_stream(h);
        calls.fetch_add(6, std::memory_order_relaxed);
      }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 8; ++t) threads.emplace_back(worker, t + 1);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop.store(true);
    for (auto& t : threads) t.join();
    engine.free();
    const TimingRenderer& timing = *backend.timing;
    state.counters["longest_block_ms"] = static_cast<double>(timing.longest_ns.load()) / 1e6;
    state.counters["longest_block_cpu_ms"] =
        static_cast<double>(timing.longest_cpu_ns.load()) / 1e6;
    state.counters["block_period_ms"] = 1000.0 * sb::engine::kOutputBlockFrames / 44100.0;
    state.counters["blocks"] = static_cast<double>(timing.blocks.load());
    state.counters["busy_blocks"] = static_cast<double>(timing.busy_blocks.load());
    state.counters["underruns"] = static_cast<double>(timing.overruns.load());
    state.counters["sat_out"] = static_cast<double>(engine.skipped_mixes());
    state.counters["api_calls"] = static_cast<double>(calls.load());
  }
}
BENCHMARK(BM_CallbackUnderStress)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- Calls while the sound system is slow to open or close -----------------

// A play of another stream and a volume change while the device thread is
// inside an open (1.5 s) or a close (1 s) made slow through the backend's
// hooks, as a suspended sink, a Bluetooth output or a restarting sound
// server makes them; another thread plays meanwhile, as a hotkey does.
// Arg 0 is the floor: the same calls around an open that takes no extra
// time. Reports the longest of each call over the iterations.
void BM_CallsWhileDeviceSlow(benchmark::State& state) {
  enum Slow { none, open, close };
  const auto slow = static_cast<Slow>(state.range(0));
#ifdef _WIN32
  ::_putenv_s("SDL_AUDIODRIVER", "dummy");
  ::_putenv_s("SB_ENGINE_REST_MS", "0");
#else
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("SB_ENGINE_REST_MS", "0", 1);
#endif
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  auto wait_until = [](const std::atomic<bool>& flag, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!flag.load() && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  const auto& bytes = clip(17);
  double play_other = 0;
  double volume = 0;
  double play_elsewhere = 0;
  for (auto _ : state) {
    std::atomic<bool> rested{false};
    std::atomic<bool> busy{false};  // the device thread is opening or closing
    sb::engine::SdlDeviceHooks hooks;
    hooks.before_reopen = [&] {
      busy.store(true);
      if (slow == open) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    };
    hooks.before_rest = [&] {
      rested.store(true);
      if (slow != close) return;
      busy.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    };
    auto backend = sb::engine::make_sdl_backend(hooks);
    Engine engine(*backend);
    if (engine.init(-1, 44100) == 0) {
      state.SkipWithError("no output device");
      return;
    }
    auto create = [&] { return engine.create_stream(1, bytes.data(), 0, bytes.size(), 0); };
    const uint32_t a = create();
    const uint32_t b = create();
    const uint32_t c = create();
    wait_until(rested, std::chrono::seconds(10));
    if (slow != close) engine.play(a, 1);  // wakes the resting device: it opens
    wait_until(busy, std::chrono::seconds(10));
    std::atomic<bool> played{false};
    std::thread player([&] {
      const auto t0 = Clock::now();
      engine.play(b, 1);
      play_elsewhere = std::max(play_elsewhere, ms(Clock::now() - t0));
      played.store(true);
    });
    wait_until(played, std::chrono::milliseconds(100));
    auto t0 = Clock::now();
    engine.set_attribute(a, SB_ENGINE_ATTRIB_VOLUME, 0.5f);
    volume = std::max(volume, ms(Clock::now() - t0));
    t0 = Clock::now();
    engine.play(c, 1);
    play_other = std::max(play_other, ms(Clock::now() - t0));
    player.join();
    engine.free();
  }
  state.counters["play_other_ms"] = play_other;
  state.counters["volume_ms"] = volume;
  state.counters["play_elsewhere_ms"] = play_elsewhere;
}
BENCHMARK(BM_CallsWhileDeviceSlow)
    ->ArgName("slow")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// --- Decoding cost: the engine's mixer path against bare pipelines ---------

// Decodes a clip frame by frame with libmpg123 as the engine does, handing
// each frame to `sink`; `force_rate` > 0 has libmpg123 resample by itself
// (its NtoM mode) to that rate in stereo. Returns the decoded format.
template <class Sink>
std::pair<long, int> decode_bare(const std::vector<unsigned char>& bytes, Sink&& sink,
                                 long force_rate = 0) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  if (force_rate > 0) {
    mpg123_param(mh, MPG123_FORCE_RATE, force_rate, 0.0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0.0);
  }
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
  sink.start(rate, channels);
  off_t frame = 0;
  unsigned char* audio = nullptr;
  size_t length = 0;
  int rc;
  while ((rc = mpg123_decode_frame(mh, &frame, &audio, &length)) == MPG123_OK ||
         rc == MPG123_NEW_FORMAT) {
    sink.frame(reinterpret_cast<const float*>(audio), length / sizeof(float) / channels);
  }
  sink.frame(nullptr, 0);
  mpg123_close(mh);
  mpg123_delete(mh);
  return {rate, channels};
}

// Counts the decoded frames; converts nothing.
struct CountingSink {
  void start(long, int) {}
  void frame(const float* samples, std::size_t frames) {
    benchmark::DoNotOptimize(samples);
    total += frames;
  }
  std::size_t total = 0;
};

// Converts each frame to 44.1 kHz stereo with one candidate, as a player
// built on that library alone would: resample, then spread mono to stereo.
struct ConvertingSink {
  int id;
  std::unique_ptr<Candidate> candidate;
  int channels = 0;
  std::vector<float> out = std::vector<float>(2 * 16384);
  std::size_t total = 0;
  void start(long rate, int ch) {
    channels = ch;
    if (rate != 44100) candidate = make_candidate(id, rate, 44100, ch);
  }
  void frame(const float* samples, std::size_t frames) {
    if (frames == 0 && !candidate) return;
    const std::size_t made = candidate ? candidate->convert(samples, frames, out.data()) : frames;
    if (!candidate)
      std::copy(samples, samples + frames * static_cast<std::size_t>(channels), out.data());
    if (channels == 1) {
      for (std::size_t i = made; i-- > 0;) out[2 * i] = out[2 * i + 1] = out[i];
    }
    benchmark::DoNotOptimize(out.data());
    total += made;
    if (frames == 0 && made > 0) frame(nullptr, 0);  // flushing: until nothing is left
  }
};

void BM_DecodeBareLibmpg123(benchmark::State& state) {
  const auto& bytes = clip(static_cast<int>(state.range(0)));
  double seconds = 0;
  for (auto _ : state) {
    CountingSink sink;
    const auto [rate, channels] = decode_bare(bytes, sink);
    seconds += static_cast<double>(sink.total) / static_cast<double>(rate);
  }
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// libmpg123 decoding and converting to 44.1 kHz stereo by itself (NtoM).
void BM_DecodeNtoMLibmpg123(benchmark::State& state) {
  const auto& bytes = clip(static_cast<int>(state.range(0)));
  double seconds = 0;
  for (auto _ : state) {
    CountingSink sink;
    decode_bare(bytes, sink, 44100);
    seconds += static_cast<double>(sink.total) / 44100.0;
  }
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// Bare libmpg123 plus one conversion library: args (clip, candidate).
void BM_DecodeConvertBare(benchmark::State& state) {
  const auto& bytes = clip(static_cast<int>(state.range(0)));
  const int id = static_cast<int>(state.range(1));
  if (!make_candidate(id, 22050, 44100, 1)) {
    state.SkipWithError("library not built in");
    return;
  }
  state.SetLabel(kCandidateNames[id]);
  double seconds = 0;
  for (auto _ : state) {
    ConvertingSink sink{id, nullptr};
    decode_bare(bytes, sink);
    seconds += static_cast<double>(sink.total) / 44100.0;
  }
  state.counters["audio_s_per_cpu_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// Quality of each candidate on a pure tone: the tone fitted by least squares
// (which absorbs any delay), and what is left over as noise and distortion.
// args (input rate, tone as per mille of that rate, candidate).
double tone_snr_db(const std::vector<float>& x, std::size_t skip, double hz, double rate) {
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  for (std::size_t i = skip; i + skip < x.size(); ++i) {
    const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    const double s = std::sin(w), c = std::cos(w);
    ss += s * s, sc += s * c, cc += c * c, xs += x[i] * s, xc += x[i] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
  double signal = 0, rest = 0;
  for (std::size_t i = skip; i + skip < x.size(); ++i) {
    const double w = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
    const double fit = a * std::sin(w) + b * std::cos(w);
    signal += fit * fit;
    rest += (x[i] - fit) * (x[i] - fit);
  }
  return 10 * std::log10(signal / rest);
}

void BM_ConvertQuality(benchmark::State& state) {
  const long in = static_cast<long>(state.range(0));
  const double hz = static_cast<double>(in) * static_cast<double>(state.range(1)) / 1000.0;
  const int id = static_cast<int>(state.range(2));
  if (!make_candidate(id, in, 44100, 1)) {
    state.SkipWithError("library not built in");
    return;
  }
  state.SetLabel(kCandidateNames[id]);
  std::vector<float> tone(static_cast<std::size_t>(in));  // one second
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz *
                                                 static_cast<double>(i) / static_cast<double>(in)));
  }
  std::vector<float> out;
  for (auto _ : state) {
    auto candidate = make_candidate(id, in, 44100, 1);
    std::vector<float> chunk(16384);
    out.clear();
    for (std::size_t pos = 0;; pos += 1152) {
      const std::size_t n = pos < tone.size() ? std::min<std::size_t>(1152, tone.size() - pos) : 0;
      const std::size_t made = candidate->convert(n ? tone.data() + pos : nullptr, n, chunk.data());
      out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made));
      if (n == 0 && made == 0) break;  // flushed to the end
    }
  }
  state.counters["snr_db"] = tone_snr_db(out, 2000, hz, 44100);
  // Exactly 44100 when nothing is lost or added.
  state.counters["out_frames"] = static_cast<double>(out.size());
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
// The engine's figure is to be read against BM_DecodeConvertBare with the
// library it is built with (syn123), in the same run.
BENCHMARK(BM_DecodeBareLibmpg123)->Arg(32)->Arg(58)->Arg(56)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNtoMLibmpg123)->Arg(58)->Arg(56)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeConvertBare)
    ->ArgsProduct({{58, 56},
                   {kSyn123, kSyn123Dirty, kSoxrHq, kSoxrLq, kSamplerateFastest,
                    kSamplerateLinear}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeThroughMixer)->Arg(32)->Arg(58)->Arg(56)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertQuality)
    ->ArgsProduct({{8000, 22050, 48000},
                   {50, 400},
                   {kSyn123, kSyn123Dirty, kSoxrHq, kSoxrLq, kSamplerateFastest,
                    kSamplerateLinear}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
