// hotkey_probe.exe: a window of ours with the program's hotkey registry over
// the Win32 backends (GetAsyncKeyState snapshot, SetTimer at 10 ms, detached
// action threads), F5 bound. Prints, one line each and flushed:
//   ready            the window is shown and the registry polls
//   down / up        F5 as this process's own 10 ms snapshot sees it change
//   fired <id>       the bound handler ran (on its own thread)
// Ends when its window is closed. Under Wine the snapshot sees keys only
// while a Wine window has the focus: the test gives this one the focus.
#include <windows.h>

#include <cstdio>
#include <mutex>

#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/hotkey_registry.h"
#include "hotkeys/virtual_keys.h"
#include "hotkeys/win32/async_key_sampler.h"
#include "hotkeys/win32/win32_timer_starter.h"

namespace {

std::mutex g_out;

void say(const char* line, long value = -1) {
  std::lock_guard lock(g_out);
  if (value >= 0) std::printf("%s %ld\n", line, value);
  else std::printf("%s\n", line);
  std::fflush(stdout);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

int main() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"sb_hotkey_probe";
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  if (!::RegisterClassW(&window_class)) return 2;
  const HWND window = ::CreateWindowExW(0, L"sb_hotkey_probe", L"hotkey probe", WS_OVERLAPPEDWINDOW,
                                        100, 100, 320, 200, nullptr, nullptr, instance, nullptr);
  if (!window) return 3;
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);

  sb::AsyncKeySampler sampler;
  sb::Win32TimerStarter timer;
  sb::DetachedThreadStarter threads;
  sb::HotkeyRegistry registry(sampler, timer, threads);
  if (registry.register_hotkey([](std::int32_t id) { say("fired", id); }, sb::vk::f(5)) == 0)
    return 4;
  bool was_down = false;
  sb::KeyStateSnapshot snapshot{};
  if (!timer.start(10, [&] {
        sampler.sample(snapshot);
        const bool down = sb::key_down(snapshot[sb::vk::f(5)]);
        if (down != was_down) say(down ? "down" : "up");
        was_down = down;
      }))
    return 5;
  say("ready");

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
