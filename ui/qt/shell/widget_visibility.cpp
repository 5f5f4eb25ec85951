/*
 * Maps shown and minimised onto one top-level widget, keeping the two apart: showing a minimised
 * window leaves it minimised, and only set_minimised(false) restores it.
 */
#include "ui/qt/shell/widget_visibility.h"

#include <QWidget>

namespace sb {

bool WidgetVisibility::visible() const { return window_.isVisible(); }

void WidgetVisibility::set_visible(bool shown) {
  if (!shown) {
    window_.hide();
    return;
  }
  // Taken before show(), so the decision rests on the state the window had while hidden.
  const Qt::WindowStates states = window_.windowState();
  window_.show();
  if (states & Qt::WindowMinimized) {
    // Maps it iconic again: back as a taskbar button only, not restored.
    window_.setWindowState(states);
    return;
  }
  window_.raise();
  window_.activateWindow();
}

bool WidgetVisibility::minimised() const { return window_.isMinimized(); }

void WidgetVisibility::set_minimised(bool minimised) {
  if (minimised) {
    window_.showMinimized();
    return;
  }
  // This also clears a maximised or full-screen state.
  window_.showNormal();
  window_.raise();
  window_.activateWindow();
}

}  // namespace sb
