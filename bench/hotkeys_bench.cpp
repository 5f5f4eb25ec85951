// Hotkey costs: one poll tick with the X11 sampler (needs a display, e.g.
// `xvfb-run -a`), and the delay from a key going down to its action starting
// on its thread, with a fake keyboard, with real X key events (XTest) sampled
// by the ticks, and with the program's watched connection, where the key
// event itself samples.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hotkeys/bindings.h"
#include "hotkeys/detached_thread_starter.h"
#include "tests/support/fake_keyboard_sampler.h"
#include "tests/support/fake_timer_starter.h"
#include "hotkeys/hotkey_registry.h"
#include "hotkeys/linux/qt_timer_starter.h"
#include "hotkeys/linux/x11_sampler.h"
#include "hotkeys/linux/x11_watched_sampler.h"

// Last: Xlib defines Bool, Status and others that Qt headers also use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sb {
namespace {

using Clock = std::chrono::steady_clock;

class NoThreads final : public ThreadStarter {
 public:
  bool start(HotkeyHandler, std::int32_t) override { return true; }
};

void register_eight(HotkeyRegistry& registry) {
  register_bindings(registry, [](std::string_view) { return std::function<void()>(); });
}

// One tick as the program runs it: sample, walk eight entries; nothing held.
void BM_TickX11(benchmark::State& state) {
  auto opened = X11Sampler::open(nullptr);
  if (!opened.ok()) {
    state.SkipWithError(("needs an X display: " + opened.status().why).c_str());
    return;
  }
  X11Sampler* sampler = opened->get();
  FakeTimerStarter timer;
  NoThreads threads;
  HotkeyRegistry registry(*sampler, timer, threads);
  register_eight(registry);
  for (auto _ : state) registry.poll_hotkeys();
}
BENCHMARK(BM_TickX11)->MeasureProcessCPUTime()->UseRealTime();

// The same walk over a fake keyboard: the registry's own share of a tick.
void BM_TickFake(benchmark::State& state) {
  FakeKeyboardSampler keys;
  FakeTimerStarter timer;
  NoThreads threads;
  HotkeyRegistry registry(keys, timer, threads);
  register_eight(registry);
  for (auto _ : state) registry.poll_hotkeys();
}
BENCHMARK(BM_TickFake);

struct Latencies {
  std::vector<double> ms;
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.back();
  }
};

// Presses the key at a random moment of the period, from another thread
// while the UI thread runs its event loop, and times until the action runs.
// `press` returns when the key is down and gives the moment it was.
void measure_latency(benchmark::State& state, KeyboardSampler& sampler,
                     const std::function<Clock::time_point()>& press,
                     const std::function<void()>& release) {
  QtTimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry(sampler, timer, threads);
  std::atomic<std::int64_t> fired_at{0};
  registry.register_hotkey(
      [&](std::int32_t) { fired_at = Clock::now().time_since_epoch().count(); }, vk::f(5));
  std::mt19937 random(42);
  std::uniform_int_distribution<int> phase_us(0, HotkeyRegistry::kDefaultPeriodMs * 1000);
  Latencies lat;
  auto spin_until = [](const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
  };

  for (auto _ : state) {
    fired_at = 0;
    std::atomic<std::int64_t> pressed_at{0};
    std::thread presser([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(phase_us(random)));
      pressed_at = press().time_since_epoch().count();
    });
    const bool fired = spin_until([&] { return fired_at.load() != 0 && pressed_at.load() != 0; });
    presser.join();
    if (!fired) {
      state.SkipWithError("the action never started");
      break;
    }
    const double seconds =
        std::chrono::duration<double>(Clock::duration(fired_at - pressed_at)).count();
    state.SetIterationTime(seconds);
    lat.ms.push_back(seconds * 1000);
    release();
    spin_until([&] { return !registry.entries()[0].latched; });
  }
  lat.report(state);
}

void BM_KeyDownToActionFake(benchmark::State& state) {
  FakeKeyboardSampler keys;
  measure_latency(
      state, keys,
      [&] {
        keys.press(vk::f(5));
        return Clock::now();
      },
      [&] { keys.release(vk::f(5)); });
}
BENCHMARK(BM_KeyDownToActionFake)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_KeyDownToActionX11(benchmark::State& state) {
  auto opened = X11Sampler::open(nullptr);
  Display* keyboard = XOpenDisplay(nullptr);
  if (!opened.ok() || keyboard == nullptr) {
    state.SkipWithError(("needs an X display: " + opened.status().why).c_str());
    if (keyboard != nullptr) XCloseDisplay(keyboard);
    return;
  }
  const KeyCode f5 = XKeysymToKeycode(keyboard, XK_F5);
  // XSync returns once the server has processed the event: the key is down.
  measure_latency(
      state, **opened,
      [&] {
        XTestFakeKeyEvent(keyboard, f5, True, CurrentTime);
        XSync(keyboard, False);
        return Clock::now();
      },
      [&] {
        XTestFakeKeyEvent(keyboard, f5, False, CurrentTime);
        XSync(keyboard, False);
      });
  XCloseDisplay(keyboard);
}
BENCHMARK(BM_KeyDownToActionX11)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// As the program runs it: the connection watched by the event loop, a raw key
// event sampling at once, no ticks at rest. Timed from just before the press
// is sent, as the action may start before the press's XSync returns.
void BM_KeyDownToActionX11Watched(benchmark::State& state) {
  auto opened = X11Sampler::open(nullptr);
  Display* keyboard = XOpenDisplay(nullptr);
  if (!opened.ok() || keyboard == nullptr || !(*opened)->listens_to_key_events()) {
    state.SkipWithError(("needs an X display with XInput 2.1: " + opened.status().why).c_str());
    if (keyboard != nullptr) XCloseDisplay(keyboard);
    return;
  }
  X11WatchedSampler sampler(std::move(opened).value());
  const KeyCode f5 = XKeysymToKeycode(keyboard, XK_F5);
  measure_latency(
      state, sampler,
      [&] {
        const auto sent = Clock::now();
        XTestFakeKeyEvent(keyboard, f5, True, CurrentTime);
        XSync(keyboard, False);
        return sent;
      },
      [&] {
        XTestFakeKeyEvent(keyboard, f5, False, CurrentTime);
        XSync(keyboard, False);
      });
  XCloseDisplay(keyboard);
}
BENCHMARK(BM_KeyDownToActionX11Watched)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sb

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
