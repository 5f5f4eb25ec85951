#include "hotkeys/bindings.h"

#include <utility>

namespace sb {

std::vector<std::uint8_t> bound_key_codes() {
  std::vector<std::uint8_t> codes;
  for (const HotkeyBinding& b : kHotkeyBindings)
    codes.push_back(static_cast<std::uint8_t>(b.key_code));
  return codes;
}

void register_bindings(HotkeyRegistry& registry, const ClickHandlerLookup& click_handler_of) {
  for (const HotkeyBinding& binding : kHotkeyBindings) {
    std::function<void()> click = click_handler_of(binding.control_name);
    // The action ignores the entry's id, as the buttons take no argument.
    registry.register_hotkey(
        [click = std::move(click)](std::int32_t) {
          if (click) click();
        },
        binding.key_code);
  }
}

}  // namespace sb
