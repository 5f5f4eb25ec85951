/*
 * Leads toggle, tray and close calls through one process-wide pointer to a Shell, which hands
 * toggles to the UI thread but runs the engine release directly in the caller.
 */
#include "ui/shell/shell.h"

#include <atomic>
#include <utility>

#include "ui/shell/ui_hand_over.h"
#include "ui/shell/window_visibility.h"

namespace sb {
namespace {
std::atomic<Shell*> g_shell{nullptr};
}  // namespace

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

void install_shell(Shell* shell) { g_shell.store(shell); }

void toggle_main_window() {
  if (Shell* s = g_shell.load()) s->toggle_main_window();
}

void handle_tray_event(int kind) {
  if (Shell* s = g_shell.load()) s->handle_tray_event(kind);
}

void handle_close_query() {
  if (Shell* s = g_shell.load()) s->handle_close_query();
}

}  // namespace sb
