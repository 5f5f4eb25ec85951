#include "hotkeys/process_hotkeys.h"

#include <iostream>

#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/linux/qt_timer_starter.h"
#include "hotkeys/linux/sampler_choice.h"

namespace sb {
namespace {

struct ProcessHotkeys {
  SamplerChoice choice = choose_keyboard_sampler(system_sampler_sources());
  QtTimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry{*choice.sampler, timer, threads};

  ProcessHotkeys() {
    if (!choice.note.empty()) std::cerr << choice.note << '\n';
  }
};

}  // namespace

HotkeyRegistry& process_hotkey_registry() {
  static ProcessHotkeys* const hotkeys = new ProcessHotkeys;  // never destroyed, see header
  return hotkeys->registry;
}

}  // namespace sb
