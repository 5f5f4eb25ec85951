// The phone remote's side of the Win32 window: the right-click menu on free
// spots only, and the dialog's code in whole modules with its quiet zone,
// at 96 and 144 dpi, its switch and its Escape.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/clip_catalogue.h"
#include "ui/form_table.h"
#include "ui/win32/dpi.h"
#include "ui/win32/main_window.h"
#include "ui/win32/remote_dialog.h"
#include "ui/win32/win32_text.h"
#include "win32_picture.h"

namespace sb {
namespace {

// What the menu's timer saw: the menu up, then closed by the keys it sent.
int g_menus_seen = 0;
void CALLBACK choose_first_item(HWND, UINT, UINT_PTR, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu == nullptr || !IsWindowVisible(menu)) return;
  ++g_menus_seen;
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

class Win32Remote : public ::testing::Test {
 protected:
  void SetUp() override {
    FormHandlers h;
    h.open_remote = [this] { ++opened; };
    window = std::make_unique<MainWindow>(std::move(h));
    window->show_centred();
    pump();
  }
  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) window->process_message(msg);
  }
  // The right-click's WM_CONTEXTMENU at the centre of `hwnd` (or of `r`
  // in it), as the system sends it to the window clicked.
  void right_click(HWND hwnd, RECT r = {}) {
    if (IsRectEmpty(&r)) GetClientRect(hwnd, &r);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(hwnd, &at);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, choose_first_item);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
    KillTimer(nullptr, timer);
    pump();
  }

  int opened = 0;
  std::unique_ptr<MainWindow> window;
};

TEST_F(Win32Remote, RightClickOpensTheMenuOnFreeSpotsOnly) {
  HWND tab = window->control(kTabControlName)->hwnd;
  RECT header{};
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&header));
  // Between the first two columns of sound buttons: the page, under no control.
  const RECT page = scale_rect_to_dpi(grid_left(1) + kButtonWidth + 1, 100, 4, 4, window->dpi());
  struct Spot {
    const char* what;
    HWND hwnd;
    RECT in;
    bool menu;
  } spots[] = {
      {"图片框1, the title art", window->control("图片框1")->hwnd, {}, true},
      {"the page between two buttons", tab, page, true},
      {"按钮1", window->control("按钮1")->hwnd, {}, false},
      {"超级按钮1", window->control("超级按钮1")->hwnd, {}, false},
      {"滑块条1", window->control("滑块条1")->hwnd, {}, false},
      {"组合框1", window->control("组合框1")->hwnd, {}, false},
      {"a tab header", tab, header, false},
      {"图片框8, the chat badge", window->control("图片框8")->hwnd, {}, false},
  };
  for (const Spot& spot : spots) {
    g_menus_seen = opened = 0;
    right_click(spot.hwnd, spot.in);
    EXPECT_EQ(g_menus_seen > 0, spot.menu) << spot.what;
    EXPECT_EQ(opened, spot.menu ? 1 : 0) << spot.what;
  }
}

// A code of 25 modules, uneven enough that a shifted or stretched drawing
// differs from it.
RemotePanelView view_on() {
  RemotePanelView view;
  view.on = true;
  view.address = "http://192.168.1.5:48290/";
  view.qr_size = 25;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) view.qr_dark.push_back((x * 7 + y * 3 + x * y) % 5 < 2);
  return view;
}

// Every pixel of the code's square: white but for whole modules, black
// where the view has them, the drawing centred with four modules of white
// at least around it.
void expect_code(const Picture& drawn, const RECT& square, const RemotePanelView& view) {
  const int side = square.right - square.left;
  const int module = side / (view.qr_size + 8);
  ASSERT_GT(module, 0);
  const int origin = (side - module * view.qr_size) / 2;
  EXPECT_GE(origin, 4 * module);
  int wrong = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int mx = (x - origin) / module, my = (y - origin) / module;
      const bool inside = x >= origin && y >= origin && mx < view.qr_size && my < view.qr_size;
      const bool dark = inside && view.qr_dark[static_cast<size_t>(my * view.qr_size + mx)];
      wrong +=
          drawn.at(square.left + x, square.top + y) != (dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels off the modules in a " << side << "-pixel square";
}

TEST_F(Win32Remote, DialogDrawsTheCodeInWholeModulesAtEachDpiAndFollowsItsSwitch) {
  std::vector<bool> switched;
  RemotePanelActions actions;
  bool on = true;
  actions.view = [&] { return on ? view_on() : RemotePanelView{}; };
  actions.switch_to = [&](bool to) {
    switched.push_back(to);
    on = to;
    return actions.view();
  };
  RemoteDialog dialog(actions, *window);
  pump();
  ASSERT_TRUE(IsWindowVisible(dialog.hwnd()));
  HWND check = FindWindowExW(dialog.hwnd(), nullptr, L"Button", widen(kRemoteSwitchText).c_str());
  HWND renew = FindWindowExW(dialog.hwnd(), nullptr, L"Button", widen(kRemoteRenewText).c_str());
  ASSERT_NE(check, nullptr);
  ASSERT_NE(renew, nullptr);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(renew));

  for (int dpi : {96, 144, 96}) {
    RECT outer;
    GetWindowRect(dialog.hwnd(), &outer);
    SendMessageW(dialog.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&outer));
    pump();
    const RECT square = dialog.code_rect();
    EXPECT_EQ(square.right - square.left, scale_to_dpi(RemoteDialog::kCodeSide, dpi)) << dpi;
    RECT client;
    GetClientRect(dialog.hwnd(), &client);
    EXPECT_LE(square.bottom, client.bottom) << dpi;
    expect_code(draw(dialog.hwnd()), square, view_on());
  }

  // The switch turned off: no code, no renewing.
  SendMessageW(check, BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(switched, std::vector<bool>{false});
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(renew));
  const RECT none = dialog.code_rect();
  EXPECT_TRUE(IsRectEmpty(&none));
  EXPECT_EQ(draw(dialog.hwnd()).count(RGB(0, 0, 0)), 0);

  // Escape hides it; opened again it shows the view as it is now.
  PostMessageW(check, WM_KEYDOWN, VK_ESCAPE, 0);
  pump();
  EXPECT_FALSE(IsWindowVisible(dialog.hwnd()));
  on = true;
  dialog.open_again();
  pump();
  EXPECT_TRUE(IsWindowVisible(dialog.hwnd()));
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
}

}  // namespace
}  // namespace sb
