/*
 * Drives a WindowVisibility from its own answers and keeps no state here, so a toggle follows what
 * the window reports at that moment.
 */
#include "ui/shell/window_visibility.h"

namespace sb {

void toggle_visibility(WindowVisibility& window) {
  if (window.visible()) {
    window.set_visible(false);
    return;
  }
  if (!window.visible()) window.set_visible(true);
}

void toggle_minimised(WindowVisibility& window) {
  if (!window.visible()) {
    window.set_visible(true);
    return;
  }
  window.set_minimised(!window.minimised());
}

}  // namespace sb
