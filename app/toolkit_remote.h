// ToolkitRemote: the phone remote as each toolkit hooks it to its window.
// wire() before the window is built: every move of the window's 滑块条1 is
// heard by the remote too, and the menu's "手机遥控…" opens the toolkit's
// dialog over the remote's actions. attach() after the creation sequence:
// the board's side (a RemoteBoardAdapter over the Board's handlers, its
// moves handed to the UI thread) and the RemoteControl with this platform's
// per-user secret file, on at once when 配置.ini says so.
//
// Thread rules: UI thread only. Made once with the toolkit and never
// destroyed, like the Board: the server's workers may hold the adapter until
// the process ends.
#pragma once

#include <functional>

#include "ui/form_handlers.h"
#include "ui/remote_panel.h"
#include "ui/shell/ui_hand_over.h"

namespace sb {

class Board;
class RemoteBoardAdapter;
class RemoteControl;

class ToolkitRemote {
 public:
  // `open_dialog` shows the dialog over the actions (made the first time,
  // brought forward after); not called before attach().
  void wire(FormHandlers& handlers, std::function<void(RemotePanelActions)> open_dialog);
  // `set_slider` moves the window's 滑块条1 from code, firing nothing;
  // `slider` is where it stands now.
  void attach(Board& board, UiHandOver& ui, std::function<void(int position)> set_slider,
              int slider);

 private:
  RemoteBoardAdapter* board_ = nullptr;
  RemoteControl* control_ = nullptr;
};

}  // namespace sb
