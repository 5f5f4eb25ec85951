#include "hotkeys/hotkey_registry.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

bool in_snapshot(std::int32_t code) { return code >= 0 && code <= 255; }

}  // namespace

std::int32_t held_modifiers(const KeyStateSnapshot& snapshot) {
  std::int32_t held = 0;
  if (key_down(snapshot[vk::kMenu])) held += vk::kModAlt;
  if (key_down(snapshot[vk::kControl])) held += vk::kModControl;
  if (key_down(snapshot[vk::kShift])) held += vk::kModShift;
  if (key_down(snapshot[vk::kLWin])) held += vk::kModWin;
  return held;
}

HotkeyRegistry::HotkeyRegistry(KeyboardSampler& sampler, TimerStarter& timer,
                               ThreadStarter& threads, Clock now)
    : sampler_(sampler), timer_(timer), threads_(threads), now_(std::move(now)) {}

std::int32_t HotkeyRegistry::register_hotkey(HotkeyHandler handler, std::int32_t key_code,
                                             std::int32_t modifiers, std::int32_t second_key,
                                             std::int32_t period_ms) {
  if (key_code == 0 || !in_snapshot(key_code) || !in_snapshot(second_key)) return 0;

  for (HotkeyEntry& entry : entries_) {
    if (entry.key_code == key_code && entry.modifiers == modifiers &&
        entry.second_key == second_key) {
      entry.handler = std::move(handler);
      return entry.id;
    }
  }

  const auto id = static_cast<std::int32_t>(entries_.size()) + kFirstId;
  entries_.push_back(HotkeyEntry{id, std::move(handler), key_code, modifiers, second_key, false});
  // Asking for every key each tick costs a system call per key on Windows
  // (and reads like a key logger's poll): only the table's codes are asked.
  const std::vector<std::uint8_t> codes = watched_codes();
  sampler_.watch(codes);

  // Only the first entry starts the timer, and only once per registry: a
  // registration after clear() must not add a second timer.
  if (id == kFirstId && !timer_started_) {
    timer_started_ = true;
    const int period = period_ms > 0 ? period_ms : kDefaultPeriodMs;
    // The window stays silent about a timer that cannot be made (the buttons
    // still work); stderr says why. Without the ticks no hotkey fires, so a
    // change must not poll either.
    if (timer_.start(period, [this] { poll_hotkeys(); })) {
      sampler_.watch_changes([this] { poll_hotkeys(); });
    } else {
      std::fputs("hotkeys: the polling timer could not be started, so no key works\n", stderr);
    }
  }
  return id;
}

std::vector<std::uint8_t> HotkeyRegistry::watched_codes() const {
  std::vector<std::uint8_t> codes{vk::kShift, vk::kControl, vk::kMenu, vk::kLWin};
  for (const HotkeyEntry& entry : entries_) {
    codes.push_back(static_cast<std::uint8_t>(entry.key_code));
    if (entry.second_key != 0) codes.push_back(static_cast<std::uint8_t>(entry.second_key));
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

void HotkeyRegistry::poll_hotkeys() {
  KeyStateSnapshot snapshot{};
  sampler_.sample(snapshot);
  const std::int32_t held = held_modifiers(snapshot);
  const auto now = now_();
  const auto settle = sampler_.release_settle();

  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    HotkeyEntry& entry = entries_[i];
    if (!key_down(snapshot[static_cast<std::size_t>(entry.key_code)])) {
      if (entry.latched && now - entry.down_seen >= settle) entry.latched = false;
      continue;
    }
    entry.down_seen = now;
    if (entry.latched) continue;
    // Latch before the modifier tests: a press that fails them stays spent
    // until the key is released.
    entry.latched = true;
    if (held != entry.modifiers) continue;
    if (entry.second_key != 0 && !key_down(snapshot[static_cast<std::size_t>(entry.second_key)]))
      continue;
    // A thread that cannot start loses this press only; the latch holds.
    if (entry.handler && !threads_.start(entry.handler, entry.id))
      std::fprintf(stderr, "hotkeys: no thread could be started for hotkey %d; the press is lost\n",
                   static_cast<int>(entry.id));
  }

  if (!timer_started_) return;
  // A key held or an entry latched needs ticks: the release must be seen by
  // one, whether or not the source reports it.
  bool busy =
      std::any_of(entries_.begin(), entries_.end(), [](const HotkeyEntry& e) { return e.latched; });
  for (std::size_t code = 1; !busy && code < snapshot.size(); ++code)
    busy = key_down(snapshot[code]);
  if (!busy && !paused_ && sampler_.reports_changes()) {
    paused_ = timer_.pause();
    if (paused_) sampler_.sampling_paused(true);
  } else if (paused_ && (busy || !sampler_.reports_changes())) {
    paused_ = false;
    sampler_.sampling_paused(false);
    timer_.resume();
  }
}

void HotkeyRegistry::clear() {
  entries_.clear();
  entries_.shrink_to_fit();
}

}  // namespace sb
