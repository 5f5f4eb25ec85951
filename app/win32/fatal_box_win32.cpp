#include "app/win32/fatal_box_win32.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace sb {
namespace {

// The message box among the thread's top-level windows (dialog class).
BOOL CALLBACK find_dialog(HWND hwnd, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (lstrcmpW(name, L"#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

HWND box_window(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, find_dialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

void Win32FatalBox::show(const std::string& text) {
  box_thread_.store(GetCurrentThreadId());
  ::MessageBoxW(nullptr, win32::widen(text).c_str(), win32::widen(kFatalErrorTitle).c_str(),
                MB_ICONSTOP | MB_OK | MB_TASKMODAL);
  end_process_after_fatal_error();
}

void Win32FatalBox::wait_for_end() {
  const DWORD thread = GetCurrentThreadId();
  if (box_thread_.load() != thread) FatalBox::wait_for_end();
  // Nested inside the box's own loop, which cannot run again until we
  // return, and we never do: serve the box here. Dismissing it hides it
  // (EndDialog) before its loop would have ended.
  bool seen = false;
  for (;;) {
    const HWND box = box_window(thread);
    if (box) seen = true;
    if (seen && (!box || !IsWindowVisible(box))) end_process_after_fatal_error();
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) end_process_after_fatal_error();
    if (box && IsDialogMessageW(box, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace sb
