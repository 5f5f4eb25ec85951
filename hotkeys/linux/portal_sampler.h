#pragma once
// KeyboardSampler on the desktop's global-shortcuts portal
// (org.freedesktop.portal.GlobalShortcuts on the session bus): a session is
// opened, the bound keys are declared with their F-keys as preferred
// triggers, and the desktop's Activated / Deactivated signals set those keys
// down and up. Works on Wayland desktops whatever application has the focus,
// without access to the input devices. The desktop may ask the user to
// confirm or change the shortcuts; what it granted comes back through
// SourceEvents::granted.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/linux/source_events.h"
#include "platform/status.h"

namespace sb {

struct PortalShortcutSpec {
  std::uint8_t key_code;    // the bound key; its name ("F5") is the id and the preferred trigger
  std::string description;  // shown by the desktop when it asks the user
};

class PortalSampler final : public KeyboardSampler {
 public:
  // Asks the portal whether it offers global shortcuts, waiting at most
  // about a second; a failure when there is no session bus, no portal, or no
  // global shortcuts. Then opens the session and
  // declares the keys without waiting: `events.failed` follows when the
  // session is refused, closed or not opened within a few seconds, and
  // `events.granted` when the desktop answered the declaration.
  // Needs a QCoreApplication; UI thread.
  static Result<std::unique_ptr<PortalSampler>> open(std::vector<PortalShortcutSpec> shortcuts,
                                                     const SourceEvents& events);
  ~PortalSampler() override;

  void sample(KeyStateSnapshot& out) override;
  // Every Activated and Deactivated signal is a change.
  void watch_changes(std::function<void()> on_change) override;
  bool reports_changes() const override { return true; }

  struct Session;

 private:
  explicit PortalSampler(std::unique_ptr<Session> session);
  std::unique_ptr<Session> session_;
};

}  // namespace sb
