#pragma once
// Chooses the keyboard-state source from one ordered table per session type,
// as an audio library picks its driver; SB_KEYBOARD_SOURCE names one source
// (x11, portal, evdev or none) and skips the table.
// - X11 session: x11, then evdev, then the portal.
// - Wayland session: the desktop's global-shortcuts portal, then evdev where
//   the keyboards can be read, then X11 through XWayland (keys seen only
//   while a window of the board has the focus).
// - nothing usable: a source that sees no key; the board still works by mouse.
// A source that opened may later fail for good (the portal's session is
// refused or never comes); the next rows are then tried at the next sample.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hotkeys/hotkey_reach.h"
#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/linux/source_events.h"
#include "platform/status.h"

namespace sb {

// Opens a source; a failure says why it cannot see the keyboard.
using SourceOpener =
    std::function<Result<std::unique_ptr<KeyboardSampler>>(const SourceEvents& events)>;

struct KeyboardSourceRow {
  std::string_view name;  // as SB_KEYBOARD_SOURCE names it
  HotkeyReach reach;      // where the keys are seen through it
  SourceOpener open;
};

enum class SessionType { x11, wayland };

// One opener per source; an empty opener counts as "not built in".
struct KeyboardSources {
  SessionType session = SessionType::x11;
  SourceOpener x11, portal, evdev;
};

// The rows tried on the session, in order.
std::vector<KeyboardSourceRow> keyboard_source_rows(const KeyboardSources& sources);

// The chosen source, seen by the registry as one sampler. Thread rules: UI
// thread only, like the registry that samples it.
class KeyboardSourceSwitch final : public KeyboardSampler {
 public:
  using StatusListener = std::function<void(const HotkeyStatus&)>;

  // `override_name` is SB_KEYBOARD_SOURCE's value (empty = unset). Chooses at
  // once; `on_status` hears the first choice before this returns, then every change.
  KeyboardSourceSwitch(std::vector<KeyboardSourceRow> rows, std::string_view override_name,
                       StatusListener on_status);
  ~KeyboardSourceSwitch() override;

  // Applies a pending fall-back first, then samples the source in use.
  void sample(KeyStateSnapshot& out) override;
  // Passes the listener to the source in use and to every later one; a
  // failure is a change too, so that a resting caller samples and falls back.
  void watch_changes(std::function<void()> on_change) override;
  bool reports_changes() const override;
  std::chrono::milliseconds release_settle() const override {
    return sampler_ ? sampler_->release_settle() : std::chrono::milliseconds{};
  }

  const HotkeyStatus& status() const { return status_; }

 private:
  void choose_from(std::size_t first_row);
  void add_reason(std::string_view name, const std::string& why);
  void publish();
  // Passes changes of the source of `generation` on, while it is in use.
  std::function<void()> change_listener(unsigned generation);

  std::vector<KeyboardSourceRow> rows_;
  StatusListener on_status_;
  std::unique_ptr<KeyboardSampler> sampler_;
  // The source dropped at the last fall-back, kept until the next sample:
  // the drop may happen inside that source's own report of its failure.
  std::unique_ptr<KeyboardSampler> retired_;
  std::function<void()> on_change_;
  std::size_t row_ = 0;          // the row in use; rows_.size() when none
  unsigned generation_ = 0;      // tells events of a source already dropped apart
  std::string pending_failure_;  // set by `failed`, acted on at the next sample
  bool failure_pending_ = false;
  HotkeyStatus status_;
};

// The sources of this process: the session type from XDG_SESSION_TYPE and
// WAYLAND_DISPLAY, X11 on $DISPLAY, the portal on the session bus, evdev on
// /dev/input.
KeyboardSources system_keyboard_sources();

// SB_KEYBOARD_SOURCE, or empty.
std::string keyboard_source_override();

}  // namespace sb
