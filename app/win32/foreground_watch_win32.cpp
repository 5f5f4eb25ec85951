#include "app/win32/foreground_watch_win32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <utility>

#include "hotkeys/win32/foreground_elevation_win32.h"

namespace sb {
namespace {

struct Watch {
  std::unique_ptr<ForegroundProbe> probe = system_foreground_probe();
  ElevatedForegroundNotice notice{*probe};
  std::function<void()> out_of_reach;
  HWINEVENTHOOK hook = nullptr;
};

// The event hook's callback carries no pointer of ours: the one watch of the
// process is reached through this, on the UI thread only. Never destroyed.
Watch* g_watch = nullptr;

void CALLBACK foreground_changed(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  Watch* watch = g_watch;
  if (watch == nullptr || watch->hook == nullptr || !watch->notice.check()) return;
  UnhookWinEvent(watch->hook);
  watch->hook = nullptr;
  watch->out_of_reach();
}

}  // namespace

bool watch_foreground_elevation(std::function<void()> out_of_reach) {
  if (g_watch != nullptr) return false;
  auto* watch = new Watch();
  watch->out_of_reach = std::move(out_of_reach);
  g_watch = watch;
  watch->hook =
      SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, foreground_changed,
                      0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  return watch->hook != nullptr;
}

}  // namespace sb
