#include "hotkeys/process_hotkeys.h"

#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/hotkey_reach.h"
#include "hotkeys/win32/watched_key_sampler.h"
#include "hotkeys/win32/win32_timer_starter.h"

namespace sb {
namespace {

struct ProcessHotkeys {
  WatchedKeySampler sampler;  // lets the tick rest while no key is down
  Win32TimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry{sampler, timer, threads};
};

ProcessHotkeys& process_hotkeys() {
  static ProcessHotkeys* const hotkeys = new ProcessHotkeys;  // never destroyed, see header
  return *hotkeys;
}

}  // namespace

HotkeyRegistry& process_hotkey_registry() { return process_hotkeys().registry; }

// GetAsyncKeyState sees every key whichever program has the focus, and never
// fails: the status is fixed, so the listener hears it once. (Under Wine the
// keys are seen only while a Wine window has the focus; Windows is the target.)
void watch_hotkey_status(std::function<void(const HotkeyStatus&)> listener) {
  HotkeyStatus status;
  status.source = "win32";
  status.reach = HotkeyReach::global;
  if (listener) listener(status);
}

}  // namespace sb
