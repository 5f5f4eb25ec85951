// RemoteDialog: the small "手机遥控" dialog the window's menu opens, as the
// Qt window has it: the switch (a check box), the address, the QR code of
// the address with its pairing secret, the problem line when there is one,
// one line on how to use it, and "换一个二维码". It shows the view the
// actions give (ui/remote_panel.h) and knows nothing else.
//
// A modeless window owned by the board's window, laid out at its monitor's
// DPI (dpi.h) and again when that changes. The code is drawn with GDI in
// whole pixels per module with a quiet zone of four, so that a camera (or
// zbarimg) reads it. The close box and Escape hide it; open_again shows it
// where it was. The switch has the focus when it opens, so Space turns the
// remote on or off.
//
// Thread rules: UI thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/remote_panel.h"
#include "ui/win32/win32_text.h"

// After the standard headers: NOMINMAX comes from the build (sb_ui_win32).
#include <windows.h>

namespace sb {

class MainWindow;

class RemoteDialog {
 public:
  static constexpr int kCodeSide = 232;  // the code's square, at 96 dpi

  // Made and shown beside `owner`, the switch focused. Throws
  // std::runtime_error when the window cannot be made.
  RemoteDialog(RemotePanelActions actions, MainWindow& owner);
  ~RemoteDialog();
  RemoteDialog(const RemoteDialog&) = delete;
  RemoteDialog& operator=(const RemoteDialog&) = delete;

  // Shows the view the actions give now, and brings the dialog forward.
  void open_again();
  HWND hwnd() const { return hwnd_; }
  // The code's square in the dialog's client area (empty while no code shows).
  RECT code_rect() const;

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void show_view(const RemotePanelView& view);
  // The font at `dpi`, then lay_out.
  void set_dpi(int dpi);
  // The places and the window's size at dpi_, for the texts shown now.
  void lay_out();
  void place_beside_owner();
  void paint_code(HDC dc) const;

  RemotePanelActions actions_;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND switch_ = nullptr, address_ = nullptr, problem_ = nullptr, how_to_ = nullptr,
       renew_ = nullptr;
  HWND last_focus_ = nullptr;  // given back when the dialog is active again
  HFONT font_ = nullptr;       // owned; nullptr: the stock GUI font
  int dpi_ = 96;
  RECT code_{};        // the code's square in pixels
  int code_size_ = 0;  // modules per side; 0: none shown
  std::vector<bool> code_dark_;
  // The lines as set, for measuring them (the controls are never asked back).
  std::wstring address_text_;
  const std::wstring how_to_text_ = widen(kRemoteHowTo);
  std::wstring problem_text_;
};

}  // namespace sb
