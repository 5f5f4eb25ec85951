#include "ui/shell/shell.h"

#include <utility>

#include "ui/shell/ui_hand_over.h"
#include "ui/shell/window_visibility.h"

namespace sb {

Shell::Shell(WindowVisibility& window, UiHandOver& ui, std::function<void()> release_engine,
             std::function<bool()> can_call_back)
    : window_(window),
      ui_(ui),
      release_engine_(std::move(release_engine)),
      can_call_back_(std::move(can_call_back)) {}

void Shell::toggle_main_window() {
  // The lambda captures this, so the Shell must still exist whenever ui_ runs it.
  ui_.run([this] {
    // Asked inside the hand-over, so the answer belongs to the moment of the toggle.
    if (can_call_back_ && !can_call_back_()) toggle_minimised(window_);
    else toggle_visibility(window_);
  });
}

void Shell::handle_tray_event(int /*kind*/) { toggle_main_window(); }

void Shell::handle_close_query() {
  if (release_engine_) release_engine_();
}

}  // namespace sb
