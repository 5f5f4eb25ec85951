// run_board: the program from start to end, over a window toolkit's parts.
// The order, stated once for every toolkit:
//   1 the seat: a second start hands over to the first and ends, before it
//     opens the display or touches the engine;
//   2 the toolkit opens (BoardToolkit::open);
//   3 the fatal box is installed: from here on a fatal error is shown;
//   4 the Board (make_board: the engine bound, the hotkeys made);
//   5 the window, built with the Board's handlers and the decorations';
//   6 the hand-over to the UI thread and the window's visibility (the
//     toolkit's), 7 the tray icon, 8 the shell, the toolkit's other ways
//     to end, the notice line and the seat's knocks;
//   9 the creation sequence, then the phone remote (on when saved so);
//   10 the window shown (after the sequence, so a
//     fatal box of the sequence has no board window behind it to click);
//   11 the event loop; 12 the end (Board::end).
//
// Thread rules: UI thread; every BoardToolkit member is called on it, in
// that order, and once unless it says otherwise.
#pragma once

#include <functional>

#include "app/fatal_error.h"
#include "audio/output_device_selector.h"
#include "ui/form_handlers.h"

namespace sb {

class Board;
class Decorations;
class UiHandOver;
class WindowVisibility;

// The fatal error's text when the window cannot be loaded.
constexpr const char* kWindowLoadFailed = "载入启动窗口失败";
constexpr const char* kTrayTooltip = "青岚音效大师，按F10键打开/关闭";

// What a toolkit supplies. Made once by the toolkit's run_program and never
// destroyed, like the Board.
class BoardToolkit {
 public:
  virtual ~BoardToolkit() = default;

  // What the fatal box and the window need, after the seat is taken. Qt: the
  // QApplication, which opens the display (a Qt box cannot show before it);
  // Win32: COM for the shell's address handlers (the box needs nothing).
  virtual void open() = 0;
  virtual FatalBox& fatal_box() = 0;
  // Builds the window with `handlers` and attaches `decorations` to it.
  // Throws when it cannot: run_board makes that the fatal kWindowLoadFailed.
  virtual void load_window(FormHandlers handlers, Decorations& decorations) = 0;
  virtual DeviceListPort& device_list() = 0;  // 组合框1
  virtual WindowVisibility& visibility() = 0;
  virtual UiHandOver& hand_over() = 0;
  // The tray icon (not shown yet), its events going to `on_event`.
  virtual void make_tray(std::function<void(int kind)> on_event) = 0;
  // Whether a tray host shows the icon, so that a hidden window can be
  // called back through it.
  virtual bool tray_shown() const = 0;
  // The ways to end the toolkit knows besides the close box (Qt: the
  // session's end, the termination signals, a lost display). None: nothing.
  virtual void end_with(Board&) {}
  // The notice line under the window's controls; a toolkit whose window has
  // none leaves it out (the reasons are on stderr already).
  virtual void show_notice(const Notice&) {}
  // Calls `out_of_reach` once, the first time the hotkeys stop reaching the
  // window in front (Win32: a program run as administrator), after telling
  // the host in the tray's balloon itself. A toolkit that cannot tell leaves
  // it out.
  virtual void watch_keys_reach(std::function<void()> /*out_of_reach*/) {}
  // The phone remote over `board`, after the creation sequence (the slider
  // is where it starts): the window's menu and dialog, and the server when
  // 配置.ini says it is on. A toolkit without one leaves it out.
  virtual void attach_remote(Board&) {}

  // The creation sequence's window steps.
  virtual void apply_visual_style() = 0;
  virtual void set_tray_icon() = 0;  // the embedded icon, kTrayTooltip
  virtual void set_slider_position(int position) = 0;
  virtual void focus_window() = 0;
  virtual void* window_handle() = 0;  // what the engine's Init is given

  virtual void show_window() = 0;
  // A later start's knock once the window is shown: shown if hidden,
  // restored if minimised, brought to the front.
  virtual void come_forward() = 0;
  virtual void run_event_loop() = 0;
};

[[noreturn]] void run_board(BoardToolkit& toolkit);

}  // namespace sb
