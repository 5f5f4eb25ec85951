// The fastest key-to-sound path this desktop allows, as a yardstick for the
// board: a playback stream kept open with a 10 ms target length and fed
// silence, the keyboard sampled every 1 ms, and the clip's PCM written on the
// key's down edge (the stop key's down edge goes back to silence).
//
//   floor_player --wav CLIP.wav --key F5 [--stop-key F4] [--target-ms 10]
//
// The clip is 16-bit PCM in a WAV file, decoded beforehand, so the decoder's
// time is not counted; the sound server converts its rate as it does for any
// player. Runs until killed. Needs DISPLAY and the desktop's sound server.
#include <X11/Xlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "floor_player: %s\n", what.c_str());
  std::exit(2);
}

struct Wav {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

std::uint32_t le32(const char* p) {
  return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
         std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

Wav read_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    fail("not a WAV file: " + path);
  Wav wav;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::uint32_t size = le32(&bytes[at + 4]);
    const std::size_t body = at + 8;
    if (body + size > bytes.size()) break;
    if (id == "fmt " && size >= 16) {
      wav.channels =
          std::uint16_t(std::uint8_t(bytes[body + 2]) | std::uint8_t(bytes[body + 3]) << 8);
      wav.rate = le32(&bytes[body + 4]);
      if (std::uint8_t(bytes[body + 14]) != 16) fail("only 16-bit PCM: " + path);
    } else if (id == "data") {
      wav.samples.resize(size / 2);
      std::memcpy(wav.samples.data(), &bytes[body], wav.samples.size() * 2);
    }
    at = body + size + (size & 1);
  }
  if (wav.rate == 0 || wav.channels == 0 || wav.samples.empty()) fail("no PCM in " + path);
  return wav;
}

// What the writer plays next: silence, or the clip from a position.
class Feed {
 public:
  explicit Feed(const Wav& wav) : wav_(wav) {}
  void start() { next_.store(0); }
  void stop() { next_.store(kSilent); }
  // Fills `out` (whole frames) from the clip where it stands, silence after it.
  void fill(std::vector<std::int16_t>& out) {
    std::size_t at = next_.exchange(kSilent);
    for (auto& s : out) s = at < wav_.samples.size() ? wav_.samples[at++] : 0;
    std::size_t expected = kSilent;
    // A key edge that came while this block was filled wins.
    next_.compare_exchange_strong(expected, at < wav_.samples.size() ? at : kSilent);
  }

 private:
  static constexpr std::size_t kSilent = SIZE_MAX;
  const Wav& wav_;
  std::atomic<std::size_t> next_{kSilent};
};

void sleep_until(timespec& t, long step_ns) {
  t.tv_nsec += step_ns;
  while (t.tv_nsec >= 1'000'000'000) {
    t.tv_nsec -= 1'000'000'000;
    ++t.tv_sec;
  }
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

bool key_down(const char keys[32], unsigned code) { return (keys[code / 8] >> (code % 8)) & 1; }

}  // namespace

int main(int argc, char** argv) {
  std::string wav_path, key_name, stop_name;
  int target_ms = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--wav") wav_path = value;
    else if (name == "--key") key_name = value;
    else if (name == "--stop-key") stop_name = value;
    else if (name == "--target-ms") target_ms = std::atoi(value.c_str());
    else fail("unknown option " + name);
  }
  if (wav_path.empty() || key_name.empty() || target_ms < 1)
    fail("usage: floor_player --wav CLIP.wav --key F5 [--stop-key F4] [--target-ms 10]");
  const Wav wav = read_wav(wav_path);

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) fail("cannot open the X display (DISPLAY)");
  auto code_of = [&](const std::string& name) -> unsigned {
    if (name.empty()) return 0;
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode kc = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (!kc) fail("no key " + name);
    return kc;
  };
  const unsigned key = code_of(key_name), stop = code_of(stop_name);

  const pa_sample_spec spec{PA_SAMPLE_S16LE, wav.rate, std::uint8_t(wav.channels)};
  const std::size_t frame_bytes = 2u * wav.channels;
  const std::size_t ms_frames = (wav.rate + 999) / 1000;
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(wav.rate * std::size_t(target_ms) / 1000 * frame_bytes);
  attr.prebuf = std::uint32_t(-1);
  attr.minreq = std::uint32_t(ms_frames * frame_bytes);
  attr.fragsize = std::uint32_t(-1);
  int err = 0;
  pa_simple* pa = pa_simple_new(nullptr, "floor_player", PA_STREAM_PLAYBACK, nullptr, "floor",
                                &spec, nullptr, &attr, &err);
  if (!pa) fail(std::string("playback stream: ") + pa_strerror(err));

  Feed feed(wav);
  // The writer: 1 ms blocks; the server's request pace keeps about the
  // target length queued ahead of what sounds.
  std::thread writer([&] {
    std::vector<std::int16_t> block(ms_frames * wav.channels);
    for (;;) {
      feed.fill(block);
      int e = 0;
      if (pa_simple_write(pa, block.data(), block.size() * 2, &e) < 0)
        fail(std::string("writing: ") + pa_strerror(e));
    }
  });

  std::printf("floor_player: %s on %s, %u Hz, %d channel(s), target %d ms\n", wav_path.c_str(),
              key_name.c_str(), wav.rate, wav.channels, target_ms);
  std::fflush(stdout);
  bool key_was = false, stop_was = false;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  for (;;) {
    char keys[32];
    XQueryKeymap(dpy, keys);
    const bool key_is = key_down(keys, key), stop_is = stop && key_down(keys, stop);
    if (key_is && !key_was) feed.start();
    if (stop_is && !stop_was) feed.stop();
    key_was = key_is;
    stop_was = stop_is;
    sleep_until(t, 1'000'000);
  }
}
