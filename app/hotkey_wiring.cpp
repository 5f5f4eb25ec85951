#include "app/hotkey_wiring.h"

#include <algorithm>
#include <cstdint>

#include "hotkeys/bindings.h"
#include "hotkeys/virtual_keys.h"
#include "ui/form_table.h"

namespace sb {

void register_program_hotkeys(HotkeyRegistry& registry, const FormHandlers& handlers) {
  register_bindings(registry, [&handlers](std::string_view control) -> std::function<void()> {
    const ControlRow* row = form_row(control);
    return row ? click_of(*row, handlers) : std::function<void()>();
  });
}

bool f10_seen_everywhere(const HotkeyStatus& status) {
  if (status.reach != HotkeyReach::global) return false;
  if (!status.granted_by_desktop) return true;
  // Function-key codes are consecutive, so F1 plus nine is F10.
  constexpr std::uint8_t kF10 = vk::kF1 + 9;
  return std::any_of(status.granted.begin(), status.granted.end(),
                     [](const GrantedKey& k) { return k.key_code == kF10; });
}

}  // namespace sb
