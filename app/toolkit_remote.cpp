#include "app/toolkit_remote.h"

#include <utility>

#include "app/board.h"
#include "app/remote_board_adapter.h"
#include "app/remote_control.h"
#include "remote/local_addresses.h"

namespace sb {

void ToolkitRemote::wire(FormHandlers& handlers,
                         std::function<void(RemotePanelActions)> open_dialog) {
  handlers.volume_changed = [this, apply = std::move(handlers.volume_changed)](int position) {
    if (apply) apply(position);
    if (board_ != nullptr) board_->slider_moved(position);
  };
  handlers.open_remote = [this, open = std::move(open_dialog)] {
    if (control_ != nullptr && open) open(control_->actions());
  };
}

void ToolkitRemote::attach(Board& board, UiHandOver& ui, std::function<void(int)> set_slider,
                           int slider) {
  board_ = new RemoteBoardAdapter(board.handlers(), ui, std::move(set_slider));
  board_->slider_moved(slider);
  Platform& platform = Platform::system();
  control_ = new RemoteControl(
      {platform, board.folders().settings_file, remote_secret_file(platform), SecretStore::system(),
       RandomSource::system(), [] { return interface_addresses(); }},
      *board_);
  control_->start_as_saved();
}

}  // namespace sb
