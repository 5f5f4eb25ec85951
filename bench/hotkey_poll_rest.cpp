// hotkey_poll_rest.exe [MODE]: a window with the board's hotkey table (the
// eight bindings) polled every 10 ms, and nothing else, for measuring what
// the poll costs at rest under Wine (bench/hotkey_poll_rest_bench.py).
//   (none)  the codes the table reads, asked by the tick every 10 ms
//   all     the same told to ask every code 1..255 (the poll as it was)
//   watched the board's sampler: a watcher thread asks the table's codes and
//           wakes the tick, which rests while every key is up
//   timer   no registry: a bare 10 ms timer of the same kind
// Ends when its window is closed.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "hotkeys/bindings.h"
#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/hotkey_registry.h"
#include "hotkeys/win32/async_key_sampler.h"
#include "hotkeys/win32/watched_key_sampler.h"
#include "hotkeys/win32/win32_timer_starter.h"

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"sb_hotkey_poll_rest";
  if (!::RegisterClassW(&window_class)) return 2;
  if (!::CreateWindowExW(0, L"sb_hotkey_poll_rest", L"hotkey poll at rest",
                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 200, nullptr, nullptr,
                         window_class.hInstance, nullptr))
    return 3;

  sb::AsyncKeySampler ticking;
  sb::WatchedKeySampler watched;
  const bool watching = std::strcmp(mode, "watched") == 0;
  sb::KeyboardSampler& sampler = watching ? static_cast<sb::KeyboardSampler&>(watched) : ticking;
  sb::Win32TimerStarter timer;
  sb::DetachedThreadStarter threads;
  sb::HotkeyRegistry registry(sampler, timer, threads);
  if (std::strcmp(mode, "timer") == 0) {
    if (!timer.start(sb::HotkeyRegistry::kDefaultPeriodMs, [] {})) return 4;
  } else {
    sb::register_bindings(registry, [](std::string_view) { return [] {}; });
    if (std::strcmp(mode, "all") == 0) {
      std::vector<std::uint8_t> every;
      for (int code = 1; code <= 255; ++code) every.push_back(static_cast<std::uint8_t>(code));
      sampler.watch(every);
    }
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
