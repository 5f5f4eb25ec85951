#include "app/run_board.h"

#include <exception>

#include "app/board.h"
#include "app/board_seat.h"
#include "ui/shell/ui_hand_over.h"
#include "platform/platform.h"
#include "ui/decorations/decorations.h"

namespace sb {
namespace {

class WindowSteps final : public CreationSteps {
 public:
  WindowSteps(BoardToolkit& toolkit, Board& board, Decorations& decorations)
      : toolkit_(toolkit), board_(board), decorations_(decorations) {}

  void register_hotkeys() override { board_.register_hotkeys(); }
  void apply_visual_style() override { toolkit_.apply_visual_style(); }
  void init_decorations() override { decorations_.init_decorations(); }
  void set_tray_icon() override { toolkit_.set_tray_icon(); }
  DeviceListPort& device_list() override { return toolkit_.device_list(); }
  void set_slider_position(int position) override { toolkit_.set_slider_position(position); }
  void focus_window() override { toolkit_.focus_window(); }
  void* window_handle() override { return toolkit_.window_handle(); }

 private:
  BoardToolkit& toolkit_;
  Board& board_;
  Decorations& decorations_;
};

}  // namespace

void run_board(BoardToolkit& toolkit) {
  InstanceSeat& seat = keep_board_seat();
  toolkit.open();
  install_fatal_box(&toolkit.fatal_box());
  Board& board = make_board(Platform::system());

  auto& decorations = *new Decorations();  // never destroyed, like the Board
  FormHandlers handlers = board.handlers();
  decorations.bind(handlers);
  try {
    toolkit.load_window(std::move(handlers), decorations);
  } catch (const std::exception&) {
    report_fatal_error(0, kWindowLoadFailed);
  }

  toolkit.make_tray([&board](int kind) { board.handle_tray_event(kind); });
  // A hidden window comes back by the tray icon or by F10; with neither a
  // tray host nor keys seen in every application, F10 minimises instead.
  board.attach_shell(toolkit.visibility(), toolkit.hand_over(), [&toolkit, &board] {
    return toolkit.tray_shown() || board.f10_reaches_a_hidden_window();
  });
  toolkit.end_with(board);
  board.show_notices_with([&toolkit](const Notice& notice) { toolkit.show_notice(notice); });
  toolkit.watch_keys_reach([&board] { board.tell_keys_out_of_reach(); });
  // This frame never returns (the process ends in Board::end), so the flag
  // lives as long as the seat's listener. Read and written on the UI thread.
  bool shown = false;
  seat.listen([&toolkit, &shown] {
    toolkit.hand_over().run([&toolkit, &shown] {
      if (shown) toolkit.come_forward();  // before the first show it is on its way anyway
    });
  });

  {
    WindowSteps steps(toolkit, board, decorations);
    board.creation_sequence(steps);
  }
  toolkit.attach_remote(board);
  toolkit.show_window();
  shown = true;
  board.follow_outputs(toolkit.hand_over());

  toolkit.run_event_loop();
  board.end();
}

}  // namespace sb
