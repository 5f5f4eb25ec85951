// MainWindow's menu: a right-click on a free spot of the window opens a
// popup menu with "手机遥控…" (the same convention and spots as the Qt
// window's). A spot is free unless a control one acts on lies under it: a
// button, the slider, the list, a tab header, or any control with an event of
// its own (the chat badge, the gallery): the menu never stands in for them.
#include "ui/win32/main_window.h"  // first: <windows.h> before <commctrl.h>

#include <commctrl.h>

#include "ui/remote_panel.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

constexpr UINT kRemoteItem = 1;

// Whether `control`, a form control under the point `screen`, is one the
// user acts on there.
bool acts_on(const FormControl& control, POINT screen) {
  const ControlRow& row = *control.row;
  if (row.binding != Binding::none) return true;
  switch (row.kind) {
    case ControlKind::push_button:
    case ControlKind::colour_button:
    case ControlKind::slider:
    case ControlKind::drop_down_list: return true;
    case ControlKind::tab_control: {
      // Its headers only: the page below them is the window's surface.
      TCHITTESTINFO hit{};
      hit.pt = screen;
      ScreenToClient(control.hwnd, &hit.pt);
      return SendMessageW(control.hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0;
    }
    default: return false;
  }
}

}  // namespace

void MainWindow::open_window_menu(HWND under, LPARAM where) {
  if (!handlers_.open_remote) return;
  POINT screen{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
  if (screen.x == -1 && screen.y == -1) {
    // From the keyboard: for the control with the focus, at its corner.
    under = GetFocus();
    RECT r{};
    GetWindowRect(under != nullptr ? under : hwnd_, &r);
    screen = POINT{r.left, r.top};
  }
  for (HWND w = under; w != nullptr && w != hwnd_; w = GetParent(w)) {
    const FormControl* c = control_of(w);
    if (c != nullptr && acts_on(*c, screen)) return;
  }
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  const std::wstring item = widen(kRemoteMenuItem);
  AppendMenuW(menu, MF_STRING, kRemoteItem, item.c_str());
  const auto chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, hwnd_, nullptr));
  DestroyMenu(menu);
  if (chosen == kRemoteItem) handlers_.open_remote();
}

}  // namespace sb
