// The Win32 window's controls as the user meets them, on the private desktop
// under Wine (run by test_win32_window.py): the slider's reports, the device
// list's queued pick, the colour buttons' three looks, the pages' controls,
// Enter and Space on a sound button, the layout at another DPI, and what the
// decorations repaint (the chat badge's frames and the banner's moves only
// on screen).
// Input is sent to the controls as the messages the system would send them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/form_table.h"
#include "ui/win32/dpi.h"
#include "ui/win32/main_window.h"
#include "ui/win32/widgets/device_list.h"
#include "ui/win32/widgets/picture_box.h"
#include "ui/win32/widgets/transparent_label.h"
#include "ui/win32/win32_text.h"
#include "win32_picture.h"

namespace sb {
namespace {

// The events the window reported, in order.
struct Reports {
  std::vector<int> volumes;
  int devices = 0;
  std::vector<const unsigned char*> clips;  // each clip by its bytes
  int stops = 0, sites = 0, close_queries = 0;
};

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    FormHandlers h;
    h.volume_changed = [this](int position) { reports.volumes.push_back(position); };
    h.device_selected = [this](std::optional<int>) { ++reports.devices; };
    h.play_clip = [this](Clip clip) { reports.clips.push_back(clip.bytes().data()); };
    h.stop_playback = [this] { ++reports.stops; };
    h.site_clicked = [this] { ++reports.sites; };
    h.close_query = [this] { ++reports.close_queries; };
    window = std::make_unique<MainWindow>(std::move(h));
    window->show_centred();
    pump();
  }
  void TearDown() override { window.reset(); }

  // Runs the window's own message handling until nothing is queued.
  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) window->process_message(msg);
  }
  // Pumps until `done` holds, for at most 5 s; whether it came to hold.
  bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      pump();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  // A message as if the system had queued it for `hwnd`, through the loop.
  void input(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam = 0) {
    ASSERT_TRUE(PostMessageW(hwnd, message, wparam, lparam));
    pump();
  }
  HWND hwnd_of(const char* name) {
    FormControl* c = window->control(name);
    EXPECT_NE(c, nullptr) << name;
    return c != nullptr ? c->hwnd : nullptr;
  }
  void click_tab(int page) {
    HWND tab = hwnd_of(kTabControlName);
    RECT r;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(page),
                             reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tab, WM_LBUTTONUP, 0, at);
    pump();
  }

  Reports reports;
  std::unique_ptr<MainWindow> window;
};

RECT rect_in_parent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

COLORREF ref(const Rgb& c) { return RGB(c.r, c.g, c.b); }

TEST_F(Win32Window, EachPageShowsExactlyItsControls) {
  for (int page = 0; page < static_cast<int>(tab_pages().size()); ++page) {
    if (page > 0) click_tab(page);
    ASSERT_EQ(SendMessageW(hwnd_of(kTabControlName), TCM_GETCURSEL, 0, 0), page);
    for (const ControlRow& row : form_table()) {
      if (row.kind == ControlKind::timer) continue;
      const bool expected = (row.flags & kHidden) == 0 && (row.page < 0 || row.page == page);
      const LONG_PTR style = GetWindowLongPtrW(hwnd_of(row.name), GWL_STYLE);
      EXPECT_EQ((style & WS_VISIBLE) != 0, expected) << row.name << " on page " << page;
    }
  }
}

TEST_F(Win32Window, SliderReportsEveryPositionWhileDraggedAndNothingSetFromCode) {
  HWND slider = hwnd_of("滑块条1");
  SendMessageW(slider, TBM_SETPOS, TRUE, 50);
  pump();
  EXPECT_TRUE(reports.volumes.empty()) << "a position written by the program";

  RECT thumb, channel;
  SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const int y = (thumb.top + thumb.bottom) / 2;
  SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((thumb.left + thumb.right) / 2, y));
  // Leftwards in steps of a few pixels: each new position is reported while
  // the button is still held.
  std::vector<int> seen;
  for (int x = (thumb.left + thumb.right) / 2 - 4; x > channel.left - 10; x -= 4) {
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    if (seen.empty() || seen.back() != position) seen.push_back(position);
  }
  std::vector<int> reported;
  for (int v : reports.volumes) {
    if (reported.empty() || reported.back() != v) reported.push_back(v);
  }
  EXPECT_GE(seen.size(), 10u) << "the drag moved the thumb";
  EXPECT_EQ(seen.back(), 1) << "dragged to the left end";
  EXPECT_EQ(reported, seen) << "every position of the drag, as it happened";
  SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(channel.left - 10, y));
  EXPECT_EQ(reports.volumes.back(), 1);

  // Keys: a line step and End, each reported once with the new position.
  reports.volumes.clear();
  SetFocus(slider);
  input(slider, WM_KEYDOWN, VK_RIGHT);
  input(slider, WM_KEYDOWN, VK_END);
  EXPECT_EQ(reports.volumes, (std::vector<int>{2, 50}));
  SendMessageW(slider, TBM_SETPOS, TRUE, 20);
  pump();
  EXPECT_EQ(reports.volumes.size(), 2u);
}

TEST_F(Win32Window, DeviceListPickArrivesQueuedAndNothingFiresFromCode) {
  DeviceList& list = window->device_list();
  for (int i = 0; i < 3; ++i) list.add_item("设备" + std::to_string(i), 10 + i);
  list.set_current_item(0);
  pump();
  EXPECT_EQ(reports.devices, 0) << "an item written by the program";

  HWND combo = list.hwnd();
  SetFocus(combo);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(combo, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(reports.devices, 0) << "handled inside the list's own message: not yet";
  EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  pump();
  EXPECT_EQ(reports.devices, 1);
  EXPECT_EQ(list.current_item(), 2);
  EXPECT_EQ(list.current_value(), 12);

  list.set_current_item(1);
  pump();
  EXPECT_EQ(reports.devices, 1);

  // Outputs that come and go: items put in, changed and removed from code,
  // the current one among them, send nothing either.
  list.insert_item(0, "新耳机", 7);
  list.set_item(2, "设备1（已断开）", -101);
  list.set_item(3, "设备2", 22);
  list.remove_item(0);
  pump();
  EXPECT_EQ(reports.devices, 1);
  EXPECT_EQ(list.item_count(), 3);
  EXPECT_EQ(list.item_text(1), "设备1（已断开）");
  EXPECT_EQ(list.current_item(), 1) << "a changed current item stays current";
  EXPECT_EQ(list.current_value(), -101);
  EXPECT_EQ(list.item_text(2), "设备2");
  EXPECT_EQ(SendMessageW(list.hwnd(), CB_GETITEMDATA, 2, 0), 22);
}

TEST_F(Win32Window, ColourButtonsShowTheirThreeColourPairs) {
  for (const char* name : {"超级按钮1", "超级按钮2", "超级按钮3"}) {
    SCOPED_TRACE(name);
    const ControlRow& row = *form_row(name);
    if (row.page > 0) click_tab(row.page);
    HWND button = hwnd_of(name);
    SetFocus(hwnd_of("滑块条1"));
    pump();
    struct Look {
      const char* state;
      Rgb text, fill;
    };
    std::vector<Look> looks{{"normal", row.text_colour, row.background}};
    Picture normal = draw(button);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));  // held: pressed
    Picture pressed = draw(button);
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(-50, -50));  // away, then let go
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));
    SetFocus(button);
    pump();
    Picture focused = draw(button);
    const std::pair<const char*, const Picture*> pictures[] = {
        {"normal", &normal}, {"pressed", &pressed}, {"focused", &focused}};
    const std::pair<Rgb, Rgb> colours[] = {{row.text_colour, row.background},
                                           {row.pressed_text, row.pressed_fill},
                                           {row.focused_text, row.focused_fill}};
    for (int i = 0; i < 3; ++i) {
      const Picture& p = *pictures[i].second;
      const auto [text, fill] = colours[i];
      EXPECT_EQ(p.at(4, 4), ref(fill)) << pictures[i].first << " face";
      EXPECT_EQ(p.at(p.width - 5, p.height - 5), ref(fill)) << pictures[i].first << " face";
      EXPECT_GT(p.count(ref(text)), 5) << pictures[i].first << " caption";
    }
    EXPECT_EQ(focused.at(0, 0), RGB(0, 0, 0)) << "focused: the black frame";
    EXPECT_EQ(reports.sites, 0) << "released away from the button: no click";
  }
}

TEST_F(Win32Window, SpaceClicksAFocusedSoundButtonAndEnterDoesNot) {
  // Reached by Tab, as the dialog manager would make it the default button.
  SetFocus(hwnd_of("按钮1"));
  pump();
  input(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001);
  input(GetFocus(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001u));
  HWND button = GetFocus();
  const FormControl* focused = MainWindow::control_of(button);
  ASSERT_NE(focused, nullptr);
  ASSERT_EQ(focused->row->kind, ControlKind::push_button) << focused->row->name;
  ASSERT_NE(button, hwnd_of("按钮1")) << "Tab moved on";
  EXPECT_EQ(GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON)
      << "not a default button";

  input(button, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  input(button, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
  EXPECT_TRUE(reports.clips.empty()) << "Enter clicked " << focused->row->name;
  input(button, WM_KEYDOWN, VK_SPACE, 0x00390001);
  input(button, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
  ASSERT_EQ(reports.clips.size(), 1u) << "Space did not click it";
  EXPECT_EQ(reports.clips[0], focused->row->clip.bytes().data());
}

// Every control's rectangle and font as the table gives them at `dpi`.
void expect_laid_out_at(const MainWindow& window, int dpi) {
  RECT client;
  GetClientRect(window.hwnd(), &client);
  EXPECT_EQ(client.right, scale_to_dpi(MainWindow::kClientWidth, dpi));
  EXPECT_EQ(client.bottom, scale_to_dpi(MainWindow::kClientHeight, dpi));
  for (const ControlRow& row : form_table()) {
    if (row.kind == ControlKind::timer) continue;
    SCOPED_TRACE(row.name);
    HWND hwnd = window.control(row.name)->hwnd;
    const RECT r = rect_in_parent(hwnd);
    const RECT want = scale_rect_to_dpi(row.left, row.top, row.width, row.height, dpi);
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    // A closed list's window is its field, which the font can make taller
    // than the table's: its height is compared across DPIs below.
    if (row.kind != ControlKind::drop_down_list) {
      EXPECT_EQ(r.bottom, want.bottom);
    }
    if (row.font.height != 0) {
      // The font the control draws with (the window's own classes keep it
      // in the control, the system's return it to WM_GETFONT as well).
      LOGFONTW font{};
      ASSERT_NE(GetObjectW(window.control(row.name)->font, sizeof font, &font), 0);
      EXPECT_EQ(font.lfHeight, scale_to_dpi(row.font.height, dpi));
      const auto given = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
      if (given != nullptr) {
        EXPECT_EQ(given, window.control(row.name)->font);
      }
    }
  }
}

TEST_F(Win32Window, LaysTheTableOutAtTheMonitorsDpiAndBack) {
  ASSERT_EQ(window->dpi(), 96) << "the desktop of the tests is at 96 dpi";
  expect_laid_out_at(*window, 96);
  const Picture caption_96 = draw(hwnd_of("超级按钮1"));
  const auto closed_height = [&] {
    const RECT r = rect_in_parent(hwnd_of("组合框1"));
    return r.bottom - r.top;
  };
  const int list_96 = closed_height();

  // Windows tells a window moved to a monitor at 150 % with WM_DPICHANGED.
  RECT outer;
  GetWindowRect(window->hwnd(), &outer);
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&outer));
  pump();
  EXPECT_EQ(window->dpi(), 144);
  expect_laid_out_at(*window, 144);
  // At least the table's height at the DPI (a tall font may ask more), and
  // taller than at 96 dpi.
  EXPECT_GE(closed_height(), scale_to_dpi(form_row("组合框1")->height, 144));
  EXPECT_GT(closed_height(), list_96);
  // The caption is drawn with the larger font, not stretched: its ink is
  // about half as tall again.
  const ControlRow& stop = *form_row("超级按钮1");
  const Picture caption_144 = draw(hwnd_of("超级按钮1"));
  const int rows_96 = caption_96.ink_rows(ref(stop.text_colour), ref(stop.background), 4);
  const int rows_144 = caption_144.ink_rows(ref(stop.text_colour), ref(stop.background), 6);
  ASSERT_GT(rows_96, 0);
  EXPECT_NEAR(double(rows_144) / rows_96, 1.5, 0.25)
      << rows_96 << " rows at 96 dpi, " << rows_144 << " at 144";

  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&outer));
  pump();
  expect_laid_out_at(*window, 96);
  const Picture caption_back = draw(hwnd_of("超级按钮1"));
  EXPECT_EQ(caption_back.pixels, caption_96.pixels) << "back at 96 dpi: the same pixels";
}

RECT client_of(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}

// The notice line sits below the form, 4 pixels in from each side, wraps to
// the window's width, and the window grows by its height and the margin
// below it; at another DPI it is laid out again; empty, it takes no room.
TEST_F(Win32Window, NoticeLineGrowsTheWindowBelowTheFormAndGivesTheRoomBack) {
  const HWND line = window->notice_line();
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(IsWindowVisible(line));
  EXPECT_EQ(client_of(window->hwnd()).bottom, MainWindow::kClientHeight);

  const auto height_for = [&](const char* text, int dpi) {
    window->show_notice(text, "the details");
    pump();
    const RECT r = rect_in_parent(line);
    EXPECT_TRUE(IsWindowVisible(line)) << text;
    EXPECT_EQ(r.left, scale_to_dpi(4, dpi));
    EXPECT_EQ(r.right, scale_to_dpi(MainWindow::kClientWidth, dpi) - scale_to_dpi(4, dpi));
    EXPECT_EQ(r.top, scale_to_dpi(MainWindow::kClientHeight, dpi));
    EXPECT_EQ(client_of(window->hwnd()).bottom, r.bottom + scale_to_dpi(4, dpi)) << text;
    return r.bottom - r.top;
  };
  const char* kShort = "所选设备未能保存";
  const char* kLong =
      "程序旁的bass.dll缺少输出命令“BASS_ChannelPlay”，没有使用它，改用了本程序自带的音效引擎，"
      "这一行长得要折成两行以上才放得下";
  const int short_96 = height_for(kShort, 96);
  const int long_96 = height_for(kLong, 96);
  EXPECT_GT(short_96, 0);
  EXPECT_GE(long_96, 2 * (short_96 - 2)) << "a long line wraps";

  wchar_t text[256] = {};
  GetWindowTextW(line, text, 256);
  EXPECT_EQ(std::wstring(text), widen(kLong));
  const Picture drawn = draw(line);
  EXPECT_GT(drawn.count(MainWindow::kNoticeFill), drawn.width * drawn.height / 2);
  EXPECT_GT(drawn.ink_rows(MainWindow::kNoticeText, MainWindow::kNoticeFill, 0), short_96 - 8);

  RECT outer;
  GetWindowRect(window->hwnd(), &outer);
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&outer));
  pump();
  const RECT at_144 = rect_in_parent(line);
  EXPECT_EQ(at_144.top, scale_to_dpi(MainWindow::kClientHeight, 144));
  EXPECT_EQ(client_of(window->hwnd()).bottom, at_144.bottom + scale_to_dpi(4, 144));
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&outer));
  pump();
  EXPECT_EQ(rect_in_parent(line).bottom - rect_in_parent(line).top, long_96);

  window->show_notice("", "");
  pump();
  EXPECT_FALSE(IsWindowVisible(line));
  EXPECT_EQ(client_of(window->hwnd()).bottom, MainWindow::kClientHeight);
  EXPECT_EQ(client_of(window->hwnd()).right, MainWindow::kClientWidth);
}

// The end of the session: the query is answered yes without the close
// question (someone may still cancel); a cancelled end leaves everything as
// it was; only the real end asks the close question and ends the window.
TEST_F(Win32Window, OnlyTheRealEndOfTheSessionAsksTheCloseQuestion) {
  const HWND hwnd = window->hwnd();
  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(reports.close_queries, 0);
  SendMessageW(hwnd, WM_ENDSESSION, FALSE, 0);
  pump();
  EXPECT_EQ(reports.close_queries, 0);
  EXPECT_TRUE(IsWindow(hwnd));

  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(reports.close_queries, 1);
  EXPECT_FALSE(IsWindow(hwnd));
  // The quit the window posted as it went.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

// How often a window painted itself (WM_PAINT reaching its procedure).
LRESULT CALLBACK count_paints(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR counter) {
  if (message == WM_PAINT) ++*reinterpret_cast<int*>(counter);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Ways the window goes off screen, and whether the test sees it come back:
// under Wine a minimised window is restored once the window manager has
// iconified and mapped it again, which may come after the test has ended.
struct OffScreen {
  const char* name;
  int hide, show;
  bool back_seen;
};
constexpr OffScreen kOffScreen[] = {{"hidden", SW_HIDE, SW_SHOW, true},
                                    {"minimised", SW_MINIMIZE, SW_RESTORE, false}};

TEST_F(Win32Window, ChatBadgeFramesStepOnlyWhileTheWindowIsOnScreen) {
  PictureBox* badge = window->picture_box("图片框8");
  ASSERT_NE(badge, nullptr);
  UpdateWindow(window->hwnd());
  ASSERT_TRUE(badge->animating());
  EXPECT_TRUE(badge->frame_clock_running()) << "shown";
  for (const OffScreen& off : kOffScreen) {
    ShowWindow(window->hwnd(), off.hide);
    pump();
    EXPECT_FALSE(badge->frame_clock_running()) << off.name;
    ShowWindow(window->hwnd(), off.show);
    if (off.back_seen) {
      EXPECT_TRUE(pump_until([&] { return badge->frame_clock_running(); }))
          << "back from " << off.name;
    }
  }
}

TEST_F(Win32Window, BannerMoveRepaintsTheLabelAloneAndNothingOffScreen) {
  FormControl* label = window->control("透明标签3");
  HWND frame = hwnd_of("外形框1");
  ASSERT_NE(label, nullptr);
  SetWindowTextW(label->hwnd, L" first\r\n second");
  UpdateWindow(window->hwnd());
  pump();
  int label_paints = 0, frame_paints = 0;
  SetWindowSubclass(label->hwnd, count_paints, 1, reinterpret_cast<DWORD_PTR>(&label_paints));
  SetWindowSubclass(frame, count_paints, 1, reinterpret_cast<DWORD_PTR>(&frame_paints));
  const LONG top = label->place.top;

  // Upward from the rest position: the frame beneath is uncovered nowhere.
  nudge_window(label->hwnd, -1);
  pump();
  EXPECT_EQ(label->place.top, top - 1);
  EXPECT_EQ(rect_in_parent(label->hwnd).top, top - 1);
  EXPECT_EQ(label_paints, 1);
  EXPECT_EQ(frame_paints, 0) << "the frame is not repainted for a move of its label";

  for (const OffScreen& off : kOffScreen) {
    ShowWindow(window->hwnd(), off.hide);
    pump();
    label_paints = frame_paints = 0;
    const LONG before = label->place.top;
    nudge_window(label->hwnd, +1);
    pump();
    EXPECT_EQ(label->place.top, before + 1) << off.name << ": the label still moves";
    EXPECT_EQ(rect_in_parent(label->hwnd).top, before + 1) << off.name;
    EXPECT_EQ(label_paints + frame_paints, 0) << off.name;
    ShowWindow(window->hwnd(), off.show);
    if (off.back_seen) {
      EXPECT_TRUE(pump_until([&] { return label_paints > 0; })) << "back from " << off.name;
    }
  }
  RemoveWindowSubclass(label->hwnd, count_paints, 1);
  RemoveWindowSubclass(frame, count_paints, 1);
}

}  // namespace
}  // namespace sb
