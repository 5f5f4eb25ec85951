#include "hotkeys/process_hotkeys.h"

#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/win32/async_key_sampler.h"
#include "hotkeys/win32/win32_timer_starter.h"

namespace sb {
namespace {

struct ProcessHotkeys {
  AsyncKeySampler sampler;
  Win32TimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry{sampler, timer, threads};
};

}  // namespace

HotkeyRegistry& process_hotkey_registry() {
  static ProcessHotkeys* const hotkeys = new ProcessHotkeys;  // never destroyed, see header
  return hotkeys->registry;
}

}  // namespace sb
