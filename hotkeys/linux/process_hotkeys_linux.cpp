/*
 * Holds the one set of hotkey objects of the process: the source switch, the timers and the
 * registry that samples through them. Each status change of the switch is written to stderr when
 * it says something new, then passed to the listener.
 */
#include "hotkeys/process_hotkeys.h"

#include <iostream>

#include "hotkeys/bindings.h"
#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/linux/qt_timer_starter.h"
#include "hotkeys/linux/sampler_choice.h"

namespace sb {
namespace {

// The order of the members matters. `source` calls changed() while it is being constructed, so the
// listener and the strings come before it, and the registry comes after the three objects it is
// given.
struct ProcessHotkeys {
  std::function<void(const HotkeyStatus&)> listener;
  std::string last_said;
  std::string last_source;
  KeyboardSourceSwitch source{keyboard_source_rows(system_keyboard_sources()),
                              keyboard_source_override(),
                              [this](const HotkeyStatus& s) { changed(s); }};
  QtTimerStarter timer;
  DetachedThreadStarter threads;
  HotkeyRegistry registry{source, timer, threads};

  void changed(const HotkeyStatus& status) {
    // A source that failed after it had opened: say what took over, even
    // when the keys still work everywhere.
    if (!last_source.empty() && status.source != last_source) {
      std::cerr << "hotkeys: " << last_source << " failed; now using " << status.source << " ("
                << status.why << ")\n";
    }
    last_source = status.source;
    const std::string said = hotkey_notice(status, bound_key_codes()).details;
    if (!said.empty() && said != last_said) std::cerr << "hotkeys: " << said << '\n';
    last_said = said;
    if (listener) listener(status);
  }
};

ProcessHotkeys& process_hotkeys() {
  static ProcessHotkeys* const hotkeys = new ProcessHotkeys;  // never destroyed, see header
  return *hotkeys;
}

}  // namespace

HotkeyRegistry& process_hotkey_registry() { return process_hotkeys().registry; }

void watch_hotkey_status(std::function<void(const HotkeyStatus&)> listener) {
  ProcessHotkeys& hotkeys = process_hotkeys();
  // The first choice was published before a listener could be set, so the current status is handed
  // over at once.
  hotkeys.listener = std::move(listener);
  if (hotkeys.listener) hotkeys.listener(hotkeys.source.status());
}

}  // namespace sb
