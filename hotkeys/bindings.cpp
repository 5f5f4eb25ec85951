#include "hotkeys/bindings.h"

#include <utility>

namespace sb {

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
