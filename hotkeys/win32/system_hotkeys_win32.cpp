#include "hotkeys/system_hotkeys.h"

#include "hotkeys/detached_thread_starter.h"
#include "hotkeys/hotkey_reach.h"
#include "hotkeys/win32/watched_key_sampler.h"
#include "hotkeys/win32/win32_timer_starter.h"

namespace sb {
namespace {

class Win32Hotkeys final : public SystemHotkeys {
 public:
  HotkeyRegistry& registry() override { return registry_; }

  // GetAsyncKeyState sees every key whichever program has the focus, and
  // never fails: the status is fixed, so the listener hears it once. (Under
  // Wine the keys are seen only while a Wine window has the focus; Windows
  // is the target.)
  void watch_status(std::function<void(const HotkeyStatus&)> listener) override {
    HotkeyStatus status;
    status.source = "win32";
    status.reach = HotkeyReach::global;
    if (listener) listener(status);
  }

 private:
  WatchedKeySampler sampler_;  // lets the tick rest while no key is down
  Win32TimerStarter timer_;
  DetachedThreadStarter threads_;
  HotkeyRegistry registry_{sampler_, timer_, threads_};
};

}  // namespace

std::unique_ptr<SystemHotkeys> make_system_hotkeys() { return std::make_unique<Win32Hotkeys>(); }

}  // namespace sb
