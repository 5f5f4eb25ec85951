// MainWindow: the program's only top-level window on Windows, built from the
// control table (form_table.h) with Win32 controls.
//
// Every control of the table is a child window: BUTTON (push buttons, and the
// owner-drawn colour buttons), STATIC (opaque labels), msctls_trackbar32,
// COMBOBOX, SysTabControl32, and the window's own classes for picture boxes,
// transparent labels and the shape box. 时钟1 is a timer of the main window.
// Children are created in table order; a new child goes below the ones
// before it, so the table's first row lies on top. The page controls are
// children of 选择夹1, 透明标签3 a child of 外形框1; the containers pass their
// children's notifications on to the main window.
//
// The window does not run the creation sequence: the program shows it, runs
// the sequence and then the message loop.
//
// The table's rectangles and font heights are at 96 dpi. The window lays
// them out at its monitor's DPI (per-monitor aware, as the manifest
// declares), and again when Windows moves it to a monitor of another DPI
// (WM_DPICHANGED): at 144 dpi the client area is 600 x 735 and a -12 font is
// -18. Controls keep their rectangle at 96 dpi (`place`), which is what the
// decorations read and write.
//
// A right-click on a free spot of the window (on no control one acts on)
// opens a menu with "手机遥控…", when the handlers have open_remote.
//
// Four files: form_builder.cpp builds the controls and lays them out;
// main_window.cpp holds the window class and routes its messages;
// notice_line.cpp the line under the controls; window_menu.cpp the menu.
//
// Thread rules: create, use and destroy on the UI thread (the one that runs
// the message loop). post() is the one member callable from any thread.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ui/form_handlers.h"
#include "ui/form_table.h"

namespace sb {

class DeviceList;
class FormTimer;
class PictureBox;

// One control of the form as built.
struct FormControl {
  const ControlRow* row = nullptr;
  HWND hwnd = nullptr;
  RECT place{};          // rectangle in the parent at 96 dpi (the table's, or as moved)
  HFONT font = nullptr;  // the row's font at the window's DPI, or the default GUI font; not owned
  COLORREF text = 0;     // text colour
  COLORREF fill = 0;     // background / face colour
  HBRUSH fill_brush = nullptr;          // owned by the window
  std::unique_ptr<PictureBox> picture;  // picture boxes
  std::unique_ptr<DeviceList> list;     // the drop-down list
};

class MainWindow {
 public:
  // The client area: the tab control spans 0..400 and the lowest controls
  // end at 486, with 4 pixels spare below them as the form had (its outer
  // 402 x 516 counts a one-pixel frame and the caption).
  static constexpr int kClientWidth = 400;
  static constexpr int kClientHeight = 490;
  // The notice line's colours: dark red on pale yellow, as the Qt window's.
  static constexpr COLORREF kNoticeText = RGB(160, 0, 0);
  static constexpr COLORREF kNoticeFill = RGB(255, 244, 200);

  // Creates the window (not yet shown) and every control of the table.
  // Throws std::runtime_error when the window or a control cannot be made.
  explicit MainWindow(FormHandlers handlers);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // The DPI the controls are laid out at (96 on a monitor at 100 %).
  int dpi() const { return dpi_; }
  // A table value (96 dpi) in this window's pixels.
  int scaled(int value) const;
  // Moves and sizes a control to `place` (at 96 dpi, in its parent);
  // without `redraw` nothing is invalidated (the window is not on screen).
  void set_place(FormControl& control, const RECT& place, bool redraw = true);
  // Lays the window and every control out at `dpi`: sizes, places, fonts.
  void apply_dpi(int dpi);
  // The control named utf8_name (e.g. "图片框4"), or nullptr.
  FormControl* control(std::string_view utf8_name) const;
  PictureBox* picture_box(std::string_view utf8_name) const;
  DeviceList& device_list() const;  // 组合框1
  FormTimer& clock() { return *clock_; }

  // Centred on the primary screen, then shown and activated.
  void show_centred();
  // The XP-look frame of the device list (the push buttons and the list
  // take the system's visual style from common controls 6). Idempotent.
  void apply_visual_style();
  bool visual_style_applied() const { return styled_; }

  // Any thread: runs `work` on the UI thread (at once when called there).
  // Work posted after the window is gone is dropped.
  void post(std::function<void()> work);
  // Extra messages of the main window (tray callbacks and the like). The
  // hook answers the message. UI thread, before the message can arrive.
  void on_message(UINT message, std::function<LRESULT(WPARAM, LPARAM)> hook);
  // Runs once when the window is being destroyed, before the loop is told
  // to end.
  void on_destroy(std::function<void()> hook);

  // The notice line under the controls, for what the host must know about
  // the board itself, as the Qt window has it: shown, the line is wrapped to
  // the window's width below the form (4 pixels in from each side at 96
  // dpi) and the window grows by its height and that margin; an empty line
  // hides it and gives the room back. `details` is its tooltip. UTF-8.
  void show_notice(std::string_view line, std::string_view details);
  HWND notice_line() const { return notice_; }

  // A modeless window of the board's (the remote's dialog): the loop gives
  // it the dialog keys (Tab, Space, Escape) as the window has them. It may
  // be destroyed at any time.
  void route_dialog_keys(HWND dialog);

  // Runs the message loop until the window is gone; returns its exit code.
  int run_message_loop();
  // One message of the loop: the dialog keys (Tab, arrows, Space; Enter
  // never clicks a button), then the usual translation and dispatch.
  void process_message(MSG& msg);

  // Called by the window procedures of the window and of its containers
  // (tab control, shape box) for what their children tell them. True when
  // the message was handled, with its answer in `result`.
  bool handle_child_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  const FormHandlers& handlers() const { return handlers_; }
  // The control a child window was made for (nullptr for any other window).
  static FormControl* control_of(HWND child);
  // The MainWindow a window belongs to (itself or one of its descendants).
  static MainWindow* of(HWND any);

 private:
  static constexpr DWORD kWindowStyle =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  static constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // A container's (选择夹1's) subclass: its children's notifications go to
  // handle_child_message.
  static LRESULT CALLBACK container_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  // form_builder.cpp:
  void build();
  void create_control(const ControlRow& row);
  HFONT font_for(const FontSpec& spec);
  void lay_out_control(FormControl& control);
  // The window's outer size for the table's client area at the DPI (and
  // the notice line's, when it shows).
  void size_client();
  // notice_line.cpp:
  void make_notice_line();
  void make_notice_tip();
  // Places the notice line at the DPI and sets notice_height_.
  void lay_out_notice();
  // window_menu.cpp: the menu for a right-click on `under` (a child or the
  // window) at `where` (WM_CONTEXTMENU's screen point; -1 from the keyboard).
  void open_window_menu(HWND under, LPARAM where);
  // main_window.cpp:
  void clicked(FormControl& control);
  void show_page(int page);
  // Tells the picture boxes that they may have come on or gone off screen.
  void pictures_on_screen_changed();

  FormHandlers handlers_;
  HWND hwnd_ = nullptr;
  HWND tab_ = nullptr;
  FormControl* device_list_ = nullptr;
  std::vector<std::unique_ptr<FormControl>> controls_;
  std::map<std::string_view, FormControl*> by_name_;
  std::vector<HFONT> fonts_;
  std::vector<std::tuple<const char*, int, bool>> font_keys_;
  std::unique_ptr<FormTimer> clock_;
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> hooks_;
  std::vector<std::function<void()>> destroy_hooks_;
  std::vector<HWND> dialogs_;  // route_dialog_keys
  HWND notice_ = nullptr;      // the notice line (STATIC), hidden while empty
  HWND notice_tip_ = nullptr;  // its tooltip
  HBRUSH notice_brush_ = nullptr;
  std::wstring notice_text_, notice_details_;
  int notice_height_ = 0;  // pixels below the form the line takes, margin included; 0: hidden
  DWORD ui_thread_ = 0;
  int dpi_ = 96;
  bool styled_ = false;
};

}  // namespace sb
