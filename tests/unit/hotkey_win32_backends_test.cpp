// The Win32 backends of the hotkey registry: the windowless SetTimer timer
// ticking through this thread's message loop (and pausing), the
// GetAsyncKeyState snapshot of the codes the registry reads, with a
// recording query and with keys injected with SendInput, and the watcher
// that lets the registry's tick rest while no key is down.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "hotkeys/hotkey_registry.h"
#include "hotkeys/virtual_keys.h"
#include "hotkeys/win32/async_key_sampler.h"
#include "hotkeys/win32/timer_resolution_win32.h"
#include "hotkeys/win32/watched_key_sampler.h"
#include "hotkeys/win32/win32_timer_starter.h"
#include "tests/support/fake_thread_starter.h"

namespace sb {
namespace {

// Runs this thread's message loop until `done` or the deadline.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }
  return true;
}

void send_key(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(1, &input, sizeof input), 1u);
}

TEST(HotkeyWin32Timer, TicksOnTheStartingThreadThroughItsMessageLoop) {
  Win32TimerStarter timer;
  EXPECT_FALSE(timer.start(0, [] {}));
  int ticks = 0;
  std::thread::id tick_thread;
  ASSERT_TRUE(timer.start(10, [&] {
    ++ticks;
    tick_thread = std::this_thread::get_id();
  }));
  // The timer falls due and waits in this thread's queue: no tick runs
  // until the loop dispatches it.
  const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG pending;
  while (!::PeekMessageW(&pending, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
    ASSERT_LT(std::chrono::steady_clock::now(), due) << "the timer never fell due";
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_TIMER);
  }
  EXPECT_EQ(ticks, 0) << "a tick ran outside this thread's message loop";
  EXPECT_TRUE(pump_until([&] { return ticks >= 20; })) << ticks << " ticks";
  EXPECT_EQ(tick_thread, std::this_thread::get_id());
}

TEST(HotkeyWin32Timer, EachTimerKeepsItsOwnPeriod) {
  // Two timers on one loop: the 10 ms one ticks several times as often as
  // the 60 ms one, whatever the machine's load does to both.
  Win32TimerStarter timer;
  int fast = 0, slow = 0;
  ASSERT_TRUE(timer.start(10, [&] { ++fast; }));
  ASSERT_TRUE(timer.start(60, [&] { ++slow; }));
  ASSERT_TRUE(pump_until([&] { return slow >= 8; }, std::chrono::seconds(30)));
  EXPECT_GE(fast, 2 * slow) << fast << " ticks of 10 ms against " << slow << " of 60 ms";
  EXPECT_LE(fast, 8 * slow) << fast << " ticks of 10 ms against " << slow << " of 60 ms";
}

TEST(HotkeyWin32Timer, APausedTimerTicksAgainOnlyAfterResume) {
  Win32TimerStarter timer;
  int ticks = 0;
  ASSERT_TRUE(timer.start(10, [&] { ++ticks; }));
  ASSERT_TRUE(pump_until([&] { return ticks >= 3; }));
  ASSERT_TRUE(timer.pause());
  const int paused_at = ticks;
  // Ten periods of the loop running: none of them ticks.
  pump_until([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(ticks, paused_at);
  EXPECT_EQ(timer.timer_count(), 1u);
  timer.resume();
  EXPECT_TRUE(pump_until([&] { return ticks >= paused_at + 3; }));
}

// The system's 1 ms timer rate is held while a tick runs and only then,
// counted over every starter of the process, and asked of the system once per
// stretch of holding.
TEST(HotkeyWin32Timer, TheTimerRateIsRaisedOnlyWhileATimerRuns) {
  int raises = 0, lowers = 0;
  TimerResolution resolution([&] { return ++raises, true; }, [&] { ++lowers; });
  {
    Win32TimerStarter poll(resolution);
    EXPECT_FALSE(resolution.raised()) << "no timer yet";
    ASSERT_TRUE(poll.start(10, [] {}));
    EXPECT_TRUE(resolution.raised());
    {
      Win32TimerStarter other(resolution);
      ASSERT_TRUE(other.start(60, [] {}));
    }
    EXPECT_TRUE(resolution.raised()) << "the other starter's end leaves this one's hold";
    ASSERT_TRUE(poll.pause());
    EXPECT_FALSE(resolution.raised()) << "paused: the tick rests";
    poll.resume();
    EXPECT_TRUE(resolution.raised());
  }
  EXPECT_FALSE(resolution.raised());
  EXPECT_EQ(raises, 2);
  EXPECT_EQ(lowers, 2);

  // A system that refuses the rate is asked again at the next start, and
  // never given back what it did not give.
  raises = lowers = 0;
  TimerResolution refusing([&] { return ++raises, false; }, [&] { ++lowers; });
  Win32TimerStarter poll(refusing);
  ASSERT_TRUE(poll.start(10, [] {}));
  ASSERT_TRUE(poll.pause());
  poll.resume();
  EXPECT_EQ(raises, 2);
  EXPECT_EQ(lowers, 0);
}

// A key-state query that notes each code asked and answers a word of its own
// for it (the code, with the high bit on odd codes).
std::vector<int> g_queried;
SHORT WINAPI recording_query(int code) {
  g_queried.push_back(code);
  return static_cast<SHORT>((code % 2 != 0 ? 0x8000 : 0) | code);
}

TEST(HotkeyWin32Sampler, AsksOnlyTheWatchedCodesAscendingOnceEach) {
  AsyncKeySampler sampler(recording_query);
  KeyStateSnapshot snapshot;
  snapshot.fill(0x5A5A);  // the sampler must overwrite every word

  g_queried.clear();
  sampler.sample(snapshot);
  std::vector<int> all;
  for (int code = 1; code <= 255; ++code) all.push_back(code);
  EXPECT_EQ(g_queried, all) << "never told: every code";
  EXPECT_EQ(snapshot[0], 0);
  EXPECT_EQ(snapshot[255], static_cast<std::int16_t>(0x8000 | 255));

  const std::uint8_t watched[] = {16, 17, 18, 91, 116, 121, 121};
  sampler.watch(watched);
  snapshot.fill(0x5A5A);
  g_queried.clear();
  sampler.sample(snapshot);
  EXPECT_EQ(g_queried, (std::vector<int>{16, 17, 18, 91, 116, 121}));
  for (int code = 0; code < 256; ++code) {
    const bool asked =
        code == 16 || code == 17 || code == 18 || code == 91 || code == 116 || code == 121;
    const auto word = static_cast<std::int16_t>(asked ? (code % 2 != 0 ? 0x8000 : 0) | code : 0);
    EXPECT_EQ(snapshot[static_cast<size_t>(code)], word) << code;
  }
}

TEST(HotkeyWin32Sampler, RegistryTellsTheSamplerItsCodes) {
  g_queried.clear();
  AsyncKeySampler sampler(recording_query);
  Win32TimerStarter timer;
  FakeThreadStarter threads;
  HotkeyRegistry registry(sampler, timer, threads);
  registry.register_hotkey([](std::int32_t) {}, vk::f(10));
  registry.register_hotkey([](std::int32_t) {}, vk::f(5), vk::kModShift, 'Q');
  registry.poll_hotkeys();
  EXPECT_EQ(g_queried, (std::vector<int>{vk::kShift, vk::kControl, vk::kMenu, 'Q', vk::kLWin,
                                         vk::f(5), vk::f(10)}));
}

TEST(HotkeyWin32Sampler, RegistryFiresOncePerPressOfAnInjectedKey) {
  AsyncKeySampler sampler;
  Win32TimerStarter timer;
  FakeThreadStarter threads;
  HotkeyRegistry registry(sampler, timer, threads);
  int ticks = 0;
  KeyStateSnapshot snapshot{};
  // Counts ticks beside the registry's own, to wait for ticks that saw a key.
  ASSERT_TRUE(timer.start(10, [&] {
    ++ticks;
    sampler.sample(snapshot);
  }));
  ASSERT_NE(registry.register_hotkey([](std::int32_t) {}, vk::f(5)), 0);
  const auto ticks_after = [&](int n) {
    const int target = ticks + n;
    return pump_until([&] { return ticks >= target; });
  };

  for (int press = 1; press <= 2; ++press) {
    send_key(vk::f(5), true);
    ASSERT_TRUE(pump_until([&] { return key_down(snapshot[vk::f(5)]); })) << "F5 never seen down";
    ASSERT_TRUE(ticks_after(5));  // held across several ticks: still one firing
    EXPECT_EQ(threads.ids().size(), static_cast<std::size_t>(press));
    send_key(vk::f(5), false);
    ASSERT_TRUE(pump_until([&] { return !key_down(snapshot[vk::f(5)]); }));
    ASSERT_TRUE(pump_until([&] { return !registry.entries()[0].latched; })) << "never released";
  }
  EXPECT_EQ(threads.ids(),
            (std::vector<std::int32_t>{HotkeyRegistry::kFirstId, HotkeyRegistry::kFirstId}));
}

// F5 as a test sets it, asked from the watcher's thread and this one.
std::atomic<bool> g_f5_down{false};
std::atomic<int> g_f5_queries{0}, g_f5_watcher_queries{0};
const DWORD g_test_thread = ::GetCurrentThreadId();
SHORT WINAPI f5_query(int code) {
  if (code != vk::f(5)) return 0;
  ++g_f5_queries;
  if (::GetCurrentThreadId() != g_test_thread) ++g_f5_watcher_queries;
  return static_cast<SHORT>(g_f5_down ? 0x8000 : 0);
}

struct WatchedRegistry {
  WatchedKeySampler sampler{f5_query};
  Win32TimerStarter timer;
  FakeThreadStarter threads;
  HotkeyRegistry registry{sampler, timer, threads};
  WatchedRegistry() {
    g_f5_down = false;
    EXPECT_NE(registry.register_hotkey([](std::int32_t) {}, vk::f(5)), 0);
    EXPECT_TRUE(sampler.reports_changes());
  }
  bool rests() {
    return pump_until([&] { return !registry.ticking(); });
  }
};

TEST(HotkeyWin32Watcher, APressWakesTheRestingTickAndFiresOncePerPress) {
  WatchedRegistry board;
  ASSERT_TRUE(board.rests()) << "the tick never came to rest with every key up";
  for (std::size_t press = 1; press <= 2; ++press) {
    g_f5_down = true;
    ASSERT_TRUE(pump_until([&] { return board.threads.ids().size() == press; }))
        << "press " << press << " never fired";
    // Held: the tick runs (to see the release) and fires nothing more, and
    // the watcher, whose wake came, asks nothing while it runs.
    int queries = g_f5_queries;
    ASSERT_TRUE(pump_until([&] { return g_f5_queries >= queries + 5; }));
    const int watcher_queries = g_f5_watcher_queries;
    queries = g_f5_queries;
    ASSERT_TRUE(pump_until([&] { return g_f5_queries >= queries + 5; }));
    EXPECT_EQ(g_f5_watcher_queries, watcher_queries);
    EXPECT_TRUE(board.registry.ticking());
    EXPECT_EQ(board.threads.ids().size(), press);
    g_f5_down = false;
    ASSERT_TRUE(board.rests()) << "no rest after release " << press;
  }
}

TEST(HotkeyWin32Watcher, APressReleasedBeforeItsWakeIsHandledStillFiresOnce) {
  WatchedRegistry board;
  ASSERT_TRUE(board.rests());
  g_f5_down = true;
  // The watcher's wake waits in this thread's queue, unhandled.
  const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::GetQueueStatus(QS_POSTMESSAGE) == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), due) << "the watcher never woke the tick";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  g_f5_down = false;
  ASSERT_TRUE(pump_until([&] { return board.threads.ids().size() == 1; }));
  ASSERT_TRUE(board.rests());
  EXPECT_EQ(board.threads.ids().size(), 1u);
}

}  // namespace
}  // namespace sb
