#include "hotkeys/linux/sampler_choice.h"

#include <algorithm>
#include <cstdlib>

#include "hotkeys/bindings.h"
#include "hotkeys/linux/evdev_sampler.h"
#include "hotkeys/linux/evdev_watched_sampler.h"
#include "hotkeys/linux/portal_sampler.h"
#include "hotkeys/linux/x11_sampler.h"
#include "hotkeys/linux/x11_watched_sampler.h"

namespace sb {
namespace {

constexpr std::string_view kOverrideVariable = "SB_KEYBOARD_SOURCE";

// The member pointer names an opener without holding one, so the table can be constexpr and serve
// whatever KeyboardSources it is applied to.
struct RowSpec {
  SessionType session;
  std::string_view name;
  HotkeyReach reach;
  SourceOpener KeyboardSources::*open;
};

// In the order tried. The portal closes the X11 list for a session whose
// display cannot be opened.
constexpr RowSpec kRowTable[] = {
    {SessionType::x11, "x11", HotkeyReach::global, &KeyboardSources::x11},
    {SessionType::x11, "evdev", HotkeyReach::global, &KeyboardSources::evdev},
    {SessionType::x11, "portal", HotkeyReach::global, &KeyboardSources::portal},
    {SessionType::wayland, "portal", HotkeyReach::global, &KeyboardSources::portal},
    {SessionType::wayland, "evdev", HotkeyReach::global, &KeyboardSources::evdev},
    {SessionType::wayland, "x11", HotkeyReach::focus_only, &KeyboardSources::x11},
};

}  // namespace

std::vector<KeyboardSourceRow> keyboard_source_rows(const KeyboardSources& sources) {
  std::vector<KeyboardSourceRow> rows;
  for (const RowSpec& spec : kRowTable) {
    if (spec.session == sources.session)
      rows.push_back({spec.name, spec.reach, sources.*spec.open});
  }
  return rows;
}

KeyboardSourceSwitch::KeyboardSourceSwitch(std::vector<KeyboardSourceRow> rows,
                                           std::string_view override_name, StatusListener on_status)
    : rows_(std::move(rows)), on_status_(std::move(on_status)) {
  if (!override_name.empty()) {
    const std::string setting = std::string(kOverrideVariable) + "=" + std::string(override_name);
    // With no rows left, choose_from() goes straight to the source that sees no key.
    if (override_name == "none") {
      rows_.clear();
      status_.why = setting;
    } else {
      auto named = std::find_if(rows_.begin(), rows_.end(), [&](const KeyboardSourceRow& r) {
        return r.name == override_name;
      });
      if (named != rows_.end()) {
        // Only the named row is left, so if it cannot be opened or fails later, no other source is
        // tried.
        rows_ = {*named};
      } else {
        add_reason(setting, "names no source (x11, portal, evdev or none), so the usual order");
      }
    }
  }
  choose_from(0);
}

KeyboardSourceSwitch::~KeyboardSourceSwitch() {
  sampler_.reset();  // before the status its events would write to
  retired_.reset();
}

void KeyboardSourceSwitch::sample(KeyStateSnapshot& out) {
  // Frees the source dropped at an earlier fall-back. One dropped during this call stays until the
  // next, as its own callback may still be running.
  retired_.reset();
  if (failure_pending_) {
    failure_pending_ = false;
    // The reason is added before choosing, because choose_from() changes row_ and publishes the
    // status. When the portal in row 0 of a Wayland session fails, the search goes on at row 1,
    // evdev.
    add_reason(rows_[row_].name, pending_failure_);
    choose_from(row_ + 1);
  }
  sampler_->sample(out);
}

void KeyboardSourceSwitch::watch_changes(std::function<void()> on_change) {
  on_change_ = std::move(on_change);
  if (sampler_) sampler_->watch_changes(change_listener(generation_));
}

bool KeyboardSourceSwitch::reports_changes() const {
  return failure_pending_ || (sampler_ && sampler_->reports_changes());
}

// A listener made for generation 1 does nothing once generation_ is 2. on_change_ is looked up at
// the time of the call, so a replaced listener takes effect at once.
std::function<void()> KeyboardSourceSwitch::change_listener(unsigned generation) {
  return [this, generation] {
    if (generation == generation_ && on_change_) on_change_();
  };
}

void KeyboardSourceSwitch::choose_from(std::size_t first_row) {
  retired_ = std::move(sampler_);
  const unsigned generation = ++generation_;
  SourceEvents events;
  events.granted = [this, generation](std::vector<GrantedKey> keys) {
    if (generation != generation_) return;
    status_.granted_by_desktop = true;
    status_.granted = std::move(keys);
    publish();
  };
  events.failed = [this, generation](std::string why) {
    if (generation != generation_ || failure_pending_) return;
    failure_pending_ = true;
    pending_failure_ = std::move(why);
    if (on_change_) on_change_();
  };
  status_.granted_by_desktop = false;
  status_.granted.clear();
  for (std::size_t i = first_row; i < rows_.size(); ++i) {
    if (!rows_[i].open) {
      add_reason(rows_[i].name, "not built in");
      continue;
    }
    Result<std::unique_ptr<KeyboardSampler>> opened = rows_[i].open(events);
    if (opened.ok()) {
      sampler_ = std::move(opened).value();
      if (on_change_) sampler_->watch_changes(change_listener(generation));
      row_ = i;
      status_.source = std::string(rows_[i].name);
      status_.reach = rows_[i].reach;
      publish();
      return;
    }
    add_reason(rows_[i].name, opened.status().why);
  }
  sampler_ = std::make_unique<NoKeyboardSampler>();
  if (on_change_) sampler_->watch_changes(change_listener(generation));
  row_ = rows_.size();
  status_.source = "none";
  status_.reach = HotkeyReach::none;
  publish();
}

// Builds one line from all the reasons, such as "portal: no session bus; evdev: not built in".
void KeyboardSourceSwitch::add_reason(std::string_view name, const std::string& why) {
  if (!status_.why.empty()) status_.why += "; ";
  status_.why += std::string(name) + ": " + why;
}

void KeyboardSourceSwitch::publish() {
  if (on_status_) on_status_(status_);
}

KeyboardSources system_keyboard_sources() {
  KeyboardSources sources;
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool on_wayland = (session != nullptr && std::string_view(session) == "wayland") ||
                          (wayland != nullptr && *wayland != '\0');
  sources.session = on_wayland ? SessionType::wayland : SessionType::x11;
  sources.x11 = [](const SourceEvents&) -> Result<std::unique_ptr<KeyboardSampler>> {
    auto sampler = X11Sampler::open(nullptr);
    if (!sampler.ok()) return sampler.status();
    return std::make_unique<X11WatchedSampler>(std::move(sampler).value());
  };
  sources.evdev = [](const SourceEvents&) -> Result<std::unique_ptr<KeyboardSampler>> {
    auto sampler = EvdevSampler::open("/dev/input");
    if (!sampler.ok()) return sampler.status();
    return std::make_unique<EvdevWatchedSampler>(std::move(sampler).value());
  };
  sources.portal = [](const SourceEvents& events) -> Result<std::unique_ptr<KeyboardSampler>> {
    std::vector<PortalShortcutSpec> shortcuts;
    for (const HotkeyBinding& b : kHotkeyBindings) {
      shortcuts.push_back({static_cast<std::uint8_t>(b.key_code), std::string(b.description)});
    }
    auto sampler = PortalSampler::open(std::move(shortcuts), events);
    if (!sampler.ok()) return sampler.status();
    return std::move(sampler).value();
  };
  return sources;
}

std::string keyboard_source_override() {
  // getenv() gives null for an unset variable, which must not reach std::string; unset and empty
  // thus mean the same.
  const char* value = std::getenv(std::string(kOverrideVariable).c_str());
  return value != nullptr ? value : "";
}

}  // namespace sb
