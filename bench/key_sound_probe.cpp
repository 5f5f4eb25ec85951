// Key press to sound, as a listener hears it: presses a key through XTest at
// a known moment and finds the sound's onset in a sink monitor's recording.
// The recording comes in small fragments; each sample's time is the moment
// its fragment was read less the stream's reported latency, so what the
// sound server buffers counts as it does for a listener.
//
//   key_sound_probe --source SINK.monitor --key F9 [--stop-key F4]
//                   [--presses 9] [--threshold-db -50] [--timeout 3]
//
// With --key outside, something else starts the sound (a phone's tap, say):
// at each press the probe prints "go N" and then "onset N: T", T being the
// onset's CLOCK_MONOTONIC time in seconds, for the caller to subtract its
// own trigger's time from.
//
// Between presses it waits for the monitor to be quiet for 300 ms (after
// tapping the stop key, when one is given). Prints one line per press
// ("press N: D ms") and then "median: D ms"; exits 1 when a press is not
// heard within the timeout. Needs DISPLAY and the sound server of the
// desktop to measure (bench/key_to_sound_bench.py runs it).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kFragmentFrames = 96;  // 2 ms: the onset's time is known to a fragment
constexpr double kHold = 0.05;       // as a finger: long enough for a 10 ms poll
constexpr double kQuiet = 0.3;

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "key_sound_probe: %s\n", what.c_str());
  std::exit(2);
}

struct Options {
  std::string source, key, stop_key;
  int presses = 9;
  double threshold_db = -50;
  double timeout = 3;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--source") o.source = value;
    else if (name == "--key") o.key = value;
    else if (name == "--stop-key") o.stop_key = value;
    else if (name == "--presses") o.presses = std::atoi(value.c_str());
    else if (name == "--threshold-db") o.threshold_db = std::atof(value.c_str());
    else if (name == "--timeout") o.timeout = std::atof(value.c_str());
    else fail("unknown option " + name);
  }
  if (o.source.empty() || o.key.empty() || o.presses < 1) {
    fail(
        "usage: key_sound_probe --source SINK.monitor --key F9 [--stop-key F4] [--presses 9] "
        "[--threshold-db -50] [--timeout 3]");
  }
  return o;
}

// The monitor, read in fragments, each sample stamped with when it sounded.
class Monitor {
 public:
  explicit Monitor(const std::string& source) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.fragsize = kFragmentFrames * sizeof(float);
    int err = 0;
    pa_ = pa_simple_new(nullptr, "key_sound_probe", PA_STREAM_RECORD, source.c_str(), "onset",
                        &spec, nullptr, &attr, &err);
    if (!pa_) fail("recording " + source + ": " + pa_strerror(err));
  }
  ~Monitor() { pa_simple_free(pa_); }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // Reads one fragment; its last sample sounded at end_time().
  const std::vector<float>& read() {
    int err = 0;
    if (pa_simple_read(pa_, block_.data(), block_.size() * sizeof(float), &err) < 0)
      fail(std::string("reading: ") + pa_strerror(err));
    const double read_at = now();
    const pa_usec_t latency = pa_simple_get_latency(pa_, &err);
    if (latency == pa_usec_t(-1)) fail(std::string("latency: ") + pa_strerror(err));
    end_time_ = read_at - double(latency) * 1e-6;
    return block_;
  }
  double time_of(std::size_t i) const { return end_time_ - double(block_.size() - 1 - i) / kRate; }

 private:
  pa_simple* pa_ = nullptr;
  std::vector<float> block_ = std::vector<float>(kFragmentFrames);
  double end_time_ = 0;
};

class Keyboard {
 public:
  Keyboard() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) fail("cannot open the X display (DISPLAY)");
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) fail("the X server has no XTest");
  }
  ~Keyboard() { XCloseDisplay(dpy_); }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  unsigned code(const std::string& name) {
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode kc = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
    if (!kc) fail("no key " + name);
    return kc;
  }
  void send(unsigned code, bool down) {
    XTestFakeKeyEvent(dpy_, code, down, CurrentTime);
    XFlush(dpy_);
  }

 private:
  Display* dpy_;
};

bool loud(float s, float threshold) { return std::fabs(s) > threshold; }

double last_onset = -1;  // CLOCK_MONOTONIC s of the last press's onset

// Reads until the monitor has been quiet for kQuiet s without a break.
void wait_quiet(Monitor& mon, float threshold, double timeout) {
  const double deadline = now() + timeout;
  double quiet_since = now();
  while (now() - quiet_since < kQuiet) {
    const auto& b = mon.read();
    for (std::size_t i = 0; i < b.size(); ++i)
      if (loud(b[i], threshold)) quiet_since = mon.time_of(i);
    if (now() > deadline) fail("the monitor did not fall quiet");
  }
}

// Presses the key, releases it after kHold, returns press to onset in s
// (negative when nothing sounded within the timeout).
double press_once(Monitor& mon, Keyboard& kb, unsigned key, float threshold, double timeout) {
  const double pressed = now();
  if (key != 0) kb.send(key, true);
  bool released = false;
  double onset = -1;
  while (onset < 0 && now() - pressed < timeout) {
    const auto& b = mon.read();
    if (!released && now() - pressed >= kHold) {
      if (key != 0) kb.send(key, false);
      released = true;
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (mon.time_of(i) > pressed && loud(b[i], threshold)) {
        onset = mon.time_of(i);
        break;
      }
    }
  }
  if (!released && key != 0) kb.send(key, false);
  last_onset = onset;
  return onset < 0 ? -1 : onset - pressed;
}

void tap(Monitor& mon, Keyboard& kb, unsigned key) {
  kb.send(key, true);
  const double t = now();
  while (now() - t < kHold) mon.read();
  kb.send(key, false);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const float threshold = float(std::pow(10.0, o.threshold_db / 20));
  Keyboard kb;
  const bool outside = o.key == "outside";
  const unsigned key = outside ? 0 : kb.code(o.key);
  const unsigned stop = o.stop_key.empty() ? 0 : kb.code(o.stop_key);
  Monitor mon(o.source);
  std::vector<double> delays;
  for (int n = 1; n <= o.presses; ++n) {
    wait_quiet(mon, threshold, 60);
    // A varying wait so the presses fall at every phase of a polling timer.
    const double wait = 0.05 + 0.0137 * ((n * 7) % 11);
    const double t = now();
    while (now() - t < wait) mon.read();
    if (outside) {
      std::printf("go %d\n", n);
      std::fflush(stdout);
    }
    const double d = press_once(mon, kb, key, threshold, o.timeout);
    if (d < 0) {
      std::printf("press %d: nothing heard within %.1f s\n", n, o.timeout);
      return 1;
    }
    if (outside) std::printf("onset %d: %.6f\n", n, last_onset);
    std::printf("press %d: %.1f ms\n", n, d * 1000);
    std::fflush(stdout);
    delays.push_back(d);
    if (stop) tap(mon, kb, stop);
  }
  std::sort(delays.begin(), delays.end());
  const std::size_t m = delays.size();
  const double median = m % 2 ? delays[m / 2] : (delays[m / 2 - 1] + delays[m / 2]) / 2;
  std::printf("median: %.1f ms\n", median * 1000);
  return 0;
}
