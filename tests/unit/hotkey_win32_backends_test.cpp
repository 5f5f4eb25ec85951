// The Win32 backends of the hotkey registry: the windowless SetTimer timer
// ticking through this thread's message loop, and the GetAsyncKeyState
// snapshot, driven by keys injected with SendInput.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "hotkeys/hotkey_registry.h"
#include "hotkeys/virtual_keys.h"
#include "hotkeys/win32/async_key_sampler.h"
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
  EXPECT_EQ(ticks, 0) << "no tick before the loop runs";
  EXPECT_TRUE(pump_until([&] { return ticks >= 20; })) << ticks << " ticks";
  EXPECT_EQ(tick_thread, std::this_thread::get_id());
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
    ASSERT_TRUE(ticks_after(2));
  }
  EXPECT_EQ(threads.ids(), (std::vector<std::int32_t>{HotkeyRegistry::kFirstId,
                                                      HotkeyRegistry::kFirstId}));
  EXPECT_EQ(snapshot[0], 0);
}

}  // namespace
}  // namespace sb
