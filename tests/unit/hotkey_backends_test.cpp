// The real timer and thread backends under a Qt event loop, keys from a fake.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "hotkeys/detached_thread_starter.h"
#include "tests/support/fake_keyboard_sampler.h"
#include "hotkeys/hotkey_registry.h"
#include "hotkeys/linux/qt_timer_starter.h"
#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

// Runs the event loop until `done` holds or 10 s pass.
bool spin_until(const std::function<bool()>& done) {
  // WaitForMoreEvents sleeps until an event arrives, so the time limit is only looked at between
  // events. It is the polling timer under test that keeps waking this loop. `done` is asked first,
  // so a condition that already holds returns without running the loop.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 10'000) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

TEST(HotkeyBackends, PreciseQtTimerPollsAndActionsRunOnTheirOwnThread) {
  // QCoreApplication keeps references to argc and argv, so these locals must be declared before
  // the application and outlive it.
  int argc = 1;
  char name[] = "hotkey_backends_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  FakeKeyboardSampler keys;
  QtTimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry(keys, timer, threads);

  // The handler writes these on a detached thread while the test thread reads them, hence the
  // atomics.
  std::atomic<int> fired{0};
  std::atomic<std::int32_t> seen_id{0};
  std::atomic<bool> other_thread{false};
  const auto ui_thread = std::this_thread::get_id();
  registry.register_hotkey(
      [&](std::int32_t id) {
        seen_id = id;
        other_thread = std::this_thread::get_id() != ui_thread;
        // Raised last: once the test sees the new count, the id and the thread flag are already
        // written.
        fired.fetch_add(1);
      },
      vk::f(5));

  ASSERT_EQ(timer.timers().size(), 1u);
  EXPECT_EQ(timer.timers()[0]->timerType(), Qt::PreciseTimer);
  EXPECT_EQ(timer.timers()[0]->interval(), 10);

  keys.press(vk::f(5));
  ASSERT_TRUE(spin_until([&] { return fired.load() == 1; }));
  EXPECT_EQ(seen_id.load(), HotkeyRegistry::kFirstId);
  EXPECT_TRUE(other_thread.load());

  // Held across many more ticks: still one firing.
  const int samples = keys.samples();
  ASSERT_TRUE(spin_until([&] { return keys.samples() >= samples + 10; }));
  EXPECT_EQ(fired.load(), 1);

  keys.release(vk::f(5));
  // A sample must see the key up before it goes down again. Without this wait the entry could stay
  // latched and the second press would not fire.
  const int after_release = keys.samples();
  ASSERT_TRUE(spin_until([&] { return keys.samples() > after_release; }));
  keys.press(vk::f(5));
  ASSERT_TRUE(spin_until([&] { return fired.load() == 2; }));
}

TEST(HotkeyBackends, QtTimerStopsAtRestAndAChangeStartsIt) {
  int argc = 1;
  char name[] = "hotkey_backends_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  FakeKeyboardSampler keys;
  keys.reports = true;
  QtTimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry(keys, timer, threads);
  std::atomic<int> fired{0};
  registry.register_hotkey([&](std::int32_t) { fired.fetch_add(1); }, vk::f(5));
  ASSERT_EQ(timer.timers().size(), 1u);
  const QTimer& qt_timer = *timer.timers()[0];

  ASSERT_TRUE(spin_until([&] { return !qt_timer.isActive(); })) << "quiet stops the timer";
  const int samples = keys.samples();
  keys.press(vk::f(5));
  // Sampling happens inside this call, so the count has risen by exactly one before the event loop
  // runs again.
  keys.change();  // from the event loop, as a source reports it
  EXPECT_EQ(keys.samples(), samples + 1);
  EXPECT_TRUE(qt_timer.isActive()) << "a key held needs the ticks";
  ASSERT_TRUE(spin_until([&] { return fired.load() == 1; }));
  // One of the three samples came from the change itself, so at least two are ticks.
  ASSERT_TRUE(spin_until([&] { return keys.samples() >= samples + 3; })) << "ticks while held";

  keys.release(vk::f(5));
  // Both the unlatching and the stop are done when this returns, with no event loop turn in
  // between.
  keys.change();
  EXPECT_FALSE(qt_timer.isActive());
  EXPECT_FALSE(registry.entries()[0].latched);
}

TEST(HotkeyBackends, QtTimerNeedsAnApplicationAndAPositivePeriod) {
  // Built before the application on purpose. The refused starts must not spoil the object, since
  // the last line starts it successfully.
  QtTimerStarter timer;
  EXPECT_FALSE(timer.start(10, [] {}));  // no QCoreApplication here
  int argc = 1;
  char name[] = "hotkey_backends_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  EXPECT_FALSE(timer.start(0, [] {}));
  EXPECT_TRUE(timer.start(25, [] {}));
}

}  // namespace
}  // namespace sb
