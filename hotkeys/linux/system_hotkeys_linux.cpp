#include "hotkeys/system_hotkeys.h"

#include <iostream>

#include "hotkeys/bindings.h"
#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/linux/qt_timer_starter.h"
#include "hotkeys/linux/sampler_choice.h"

namespace sb {
namespace {

class LinuxHotkeys final : public SystemHotkeys {
 public:
  HotkeyRegistry& registry() override { return registry_; }

  void watch_status(std::function<void(const HotkeyStatus&)> listener) override {
    listener_ = std::move(listener);
    if (listener_) listener_(source_.status());
  }

 private:
  void changed(const HotkeyStatus& status) {
    // A source that failed after it had opened: say what took over, even
    // when the keys still work everywhere.
    if (!last_source_.empty() && status.source != last_source_) {
      std::cerr << "hotkeys: " << last_source_ << " failed; now using " << status.source << " ("
                << status.why << ")\n";
    }
    last_source_ = status.source;
    const std::string said = hotkey_notice(status, bound_key_codes()).details;
    if (!said.empty() && said != last_said_) std::cerr << "hotkeys: " << said << '\n';
    last_said_ = said;
    if (listener_) listener_(status);
  }

  std::function<void(const HotkeyStatus&)> listener_;
  std::string last_said_;
  std::string last_source_;
  KeyboardSourceSwitch source_{keyboard_source_rows(system_keyboard_sources()),
                               keyboard_source_override(),
                               [this](const HotkeyStatus& s) { changed(s); }};
  QtTimerStarter timer_;
  DetachedThreadStarter threads_;
  HotkeyRegistry registry_{source_, timer_, threads_};
};

}  // namespace

std::unique_ptr<SystemHotkeys> make_system_hotkeys() { return std::make_unique<LinuxHotkeys>(); }

}  // namespace sb
