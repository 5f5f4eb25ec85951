// The tray icon against a shell that refuses adds (an autostart before the
// notification area exists, an Explorer too busy to answer): the icon is
// tried again until it is there, on its timer and at TaskbarCreated, and
// never once it is removed. On the private desktop under Wine, in the
// window test's program (the window needs a display).
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/embedded_blobs.h"
#include "ui/win32/main_window.h"
#include "ui/win32/shell/tray_icon_win32.h"

namespace sb {
namespace {

// The shell's answers: the next `g_refusals` adds and changes fail.
int g_refusals = 0;
std::vector<DWORD> g_calls;
std::vector<std::wstring> g_balloons;  // title, text of each balloon asked for
BOOL WINAPI scripted_shell(DWORD action, PNOTIFYICONDATAW data) {
  g_calls.push_back(action);
  if (action == NIM_MODIFY && (data->uFlags & NIF_INFO) != 0) {
    g_balloons.push_back(data->szInfoTitle);
    g_balloons.push_back(data->szInfo);
  }
  if (action != NIM_DELETE && g_refusals > 0) {
    --g_refusals;
    return FALSE;
  }
  return TRUE;
}

class Win32Tray : public ::testing::Test {
 protected:
  void SetUp() override {
    g_refusals = 0;
    g_calls.clear();
    g_balloons.clear();
    window = std::make_unique<MainWindow>(FormHandlers{});
    tray = std::make_unique<TrayIcon>(
        *window, [](int) {}, scripted_shell, 20);
  }
  void TearDown() override {
    tray.reset();
    window.reset();
  }
  void set_icon() { tray->set(blob_tray_icon().bytes(), "tray"); }
  // Runs the window's messages for `how_long`, or until `done`.
  bool pump(std::chrono::milliseconds how_long, const std::function<bool()>& done = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + how_long;
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) window->process_message(msg);
      if (done && done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }

  std::unique_ptr<MainWindow> window;
  std::unique_ptr<TrayIcon> tray;
};

TEST_F(Win32Tray, ARefusedAddIsTriedAgainUntilTheIconIsThere) {
  g_refusals = 4;  // the first add (and the change that checks it), then one retry
  set_icon();
  EXPECT_FALSE(tray->shown());
  ASSERT_TRUE(pump(std::chrono::seconds(5), [&] { return tray->shown(); }));
  const auto calls = g_calls.size();
  pump(std::chrono::milliseconds(150));
  EXPECT_EQ(g_calls.size(), calls) << "tried again after it was there";
}

TEST_F(Win32Tray, TaskbarCreatedAddsItAgainAndARefusalThereIsRetried) {
  set_icon();
  ASSERT_TRUE(tray->shown());
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  g_calls.clear();
  g_refusals = 2;
  SendMessageW(window->hwnd(), taskbar_created, 0, 0);
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.front(), static_cast<DWORD>(NIM_ADD));
  EXPECT_FALSE(tray->shown()) << "the new taskbar refused it";
  EXPECT_TRUE(pump(std::chrono::seconds(5), [&] { return tray->shown(); }));
}

TEST_F(Win32Tray, NothingIsTriedOnceTheIconIsRemoved) {
  g_refusals = 1000;
  set_icon();
  ASSERT_FALSE(tray->shown());
  tray->remove();
  const auto calls = g_calls.size();
  pump(std::chrono::milliseconds(150));
  EXPECT_EQ(g_calls.size(), calls);
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  SendMessageW(window->hwnd(), taskbar_created, 0, 0);
  EXPECT_EQ(g_calls.size(), calls) << "a removed icon came back with a new taskbar";
}

// A balloon goes over the shown icon only, with its title and text.
TEST_F(Win32Tray, ABalloonIsShownOverTheIconOnlyWhileItIsThere) {
  g_refusals = 1000;
  set_icon();
  EXPECT_FALSE(tray->balloon("青岚音效大师", "热键"));
  EXPECT_TRUE(g_balloons.empty());
  g_refusals = 0;
  ASSERT_TRUE(pump(std::chrono::seconds(5), [&] { return tray->shown(); }));
  EXPECT_TRUE(tray->balloon("青岚音效大师", "热键在以管理员身份运行的程序里不起作用"));
  EXPECT_EQ(g_balloons, (std::vector<std::wstring>{L"青岚音效大师",
                                                   L"热键在以管理员身份运行的程序里不起作用"}));
}

}  // namespace
}  // namespace sb
