// Showing and hiding the main window, the tray icon and the close query.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <deque>
#include <functional>
#include <thread>

#include "assets/embedded_blobs.h"
#include "hotkeys/bindings.h"
#include "hotkeys/linux/sampler_choice.h"
#include "ui/shell/shell.h"
#include "ui/qt/shell/tray_icon.h"
#include "ui/qt/shell/qt_ui_hand_over.h"
#include "ui/qt/shell/widget_visibility.h"
#include "ui/qt/shell/window_notice.h"

namespace sb {
namespace {

// A window with a visible flag and a minimised flag, logging every write.
class FakeWindow final : public WindowVisibility {
 public:
  bool visible() const override { return shown; }
  void set_visible(bool s) override {
    shown = s;
    writes.push_back(s);
  }
  bool minimised() const override { return iconic; }
  void set_minimised(bool m) override { iconic = m; }
  bool shown = true;
  bool iconic = false;
  std::vector<bool> writes;
};

// Runs hand-overs when the test says so, as the UI thread's loop would.
class QueuedHandOver final : public UiHandOver {
 public:
  void run(std::function<void()> work) override { queue.push_back(std::move(work)); }
  void drain() {
    while (!queue.empty()) {
      auto w = std::move(queue.front());
      queue.pop_front();
      w();
    }
  }
  std::deque<std::function<void()>> queue;
};

TEST(ShellToggle, AlternatesShownAndHiddenWithOneWriteEach) {
  FakeWindow window;
  QueuedHandOver ui;
  Shell shell(window, ui, {});
  const bool expected[] = {false, true, false, true};
  for (bool after : expected) {
    shell.toggle_main_window();
    ui.drain();
    EXPECT_EQ(window.shown, after);
  }
  EXPECT_EQ(window.writes, std::vector<bool>(std::begin(expected), std::end(expected)));
}

TEST(ShellToggle, AWorkerOnlyQueuesTheToggleForTheUiThread) {
  FakeWindow window;
  QueuedHandOver ui;
  Shell shell(window, ui, {});
  std::thread([&] { shell.toggle_main_window(); }).join();
  EXPECT_TRUE(window.shown) << "the window was touched off the UI thread";
  ASSERT_EQ(ui.queue.size(), 1u);
  ui.drain();
  EXPECT_FALSE(window.shown);
}

// No tray host and no keys seen outside the window: a hidden window could
// not come back, so the toggle minimises and restores instead, and goes back
// to hiding as soon as there is a way back again.
TEST(ShellToggle, WithNoWayBackTheWindowIsMinimisedNeverHidden) {
  FakeWindow window;
  QueuedHandOver ui;
  bool way_back = false;
  Shell shell(window, ui, {}, [&] { return way_back; });
  for (bool iconic : {true, false, true}) {
    shell.toggle_main_window();
    ui.drain();
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.iconic, iconic);
  }
  EXPECT_TRUE(window.writes.empty());
  way_back = true;
  shell.toggle_main_window();
  ui.drain();
  EXPECT_FALSE(window.shown);
  // Hidden while there was a way back, then the way went: it shows again.
  way_back = false;
  shell.toggle_main_window();
  ui.drain();
  EXPECT_TRUE(window.shown);
}

TEST(ShellTray, EveryEventKindTogglesAndADoubleClickEndsOpposite) {
  for (int kind : {int{kTrayLeftRelease}, int{kTrayDoubleClick}, int{kTrayContext}, 0, 42}) {
    FakeWindow window;
    QueuedHandOver ui;
    Shell shell(window, ui, {});
    shell.handle_tray_event(kind);
    ui.drain();
    EXPECT_FALSE(window.shown) << "kind " << kind;
  }
  // A double-click arrives as release, double-click, release: three toggles.
  FakeWindow window;
  QueuedHandOver ui;
  Shell shell(window, ui, {});
  for (int kind : {kTrayLeftRelease, kTrayDoubleClick, kTrayLeftRelease}) {
    shell.handle_tray_event(kind);
    ui.drain();
  }
  EXPECT_FALSE(window.shown);
  EXPECT_EQ(window.writes.size(), 3u);
}

TEST(ShellTray, QtActivationsGiveOneEventEachADoubleClickTwoAndOthersNone) {
  using V = std::vector<int>;
  EXPECT_EQ(tray_event_kinds(QSystemTrayIcon::Trigger), V{kTrayLeftRelease});
  EXPECT_EQ(tray_event_kinds(QSystemTrayIcon::Context), V{kTrayContext});
  // Neither is one of the three kinds: no tray event, no toggle.
  EXPECT_EQ(tray_event_kinds(QSystemTrayIcon::MiddleClick), V{});
  EXPECT_EQ(tray_event_kinds(QSystemTrayIcon::Unknown), V{});
  // With the first click's Trigger this makes three toggles: the window ends
  // in the opposite state.
  EXPECT_EQ(tray_event_kinds(QSystemTrayIcon::DoubleClick),
            (V{kTrayDoubleClick, kTrayLeftRelease}));
}

TEST(ShellClose, ReleasesTheEngineOnceAndLeavesTheWindowAlone) {
  FakeWindow window;
  QueuedHandOver ui;
  int releases = 0;
  Shell shell(window, ui, [&] { ++releases; });
  shell.handle_close_query();
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(window.writes.empty());
  EXPECT_TRUE(ui.queue.empty());
}

class ShellWidgetTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "shell_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
};

TEST_F(ShellWidgetTest, HiddenWhileMinimisedComesBackMinimisedAndInPlace) {
  QWidget w;
  w.setGeometry(120, 130, 400, 490);
  w.show();
  WidgetVisibility visibility(w);

  toggle_visibility(visibility);
  EXPECT_FALSE(w.isVisible());
  toggle_visibility(visibility);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.geometry(), QRect(120, 130, 400, 490));
  EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);

  w.showMinimized();
  toggle_visibility(visibility);
  EXPECT_FALSE(w.isVisible());
  toggle_visibility(visibility);
  EXPECT_TRUE(w.isVisible()) << "a minimised window counts as shown";
  EXPECT_TRUE(w.windowState() & Qt::WindowMinimized) << "came back restored";
}

TEST_F(ShellWidgetTest, TheEmbeddedIconDecodesAndGarbageGivesNone) {
  const QIcon icon = icon_from_ico_bytes(blob_tray_icon().bytes());
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.availableSizes().isEmpty());

  const unsigned char garbage[] = {0, 0, 1, 0, 1, 0, 64, 64, 0, 0, 1, 0, 32, 0};
  EXPECT_TRUE(icon_from_ico_bytes(garbage).isNull());
  EXPECT_TRUE(icon_from_ico_bytes({}).isNull());
}

TEST_F(ShellWidgetTest, IconlessBytesAddNoTrayIcon) {
  int events = 0;
  TrayIcon tray([&](int) { ++events; });
  const unsigned char garbage[] = {1, 2, 3};
  tray.set(garbage, QStringLiteral("x"));
  EXPECT_FALSE(tray.shown());
}

// The chain from the keyboard source chosen to the window: the notice line
// shows for X11 through XWayland and for no keyboard, not for X11 on its own
// session or for the portal; when shown it grows the window and says why in
// its tooltip, and an empty notice gives the room back.
TEST_F(ShellWidgetTest, WindowNoticeShowsWhereTheKeysWorkOnlyWhenTheyAreNotGlobal) {
  auto opens = [](bool works) {
    return [works](const SourceEvents&) -> Result<std::unique_ptr<KeyboardSampler>> {
      if (works) return std::make_unique<NoKeyboardSampler>();
      return Status::failure("open", 0, "refused");
    };
  };
  struct Case {
    const char* name;
    SessionType session;
    bool x11, portal, evdev;
    bool notice;
  };
  const Case cases[] = {
      {"x11 session", SessionType::x11, true, true, true, false},
      {"portal on wayland", SessionType::wayland, true, true, false, false},
      {"xwayland", SessionType::wayland, true, false, false, true},
      {"no keyboard", SessionType::wayland, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.setFixedSize(400, 490);
    WindowNotice notice(window);
    KeyboardSources sources{c.session, opens(c.x11), opens(c.portal), opens(c.evdev)};
    KeyboardSourceSwitch chosen(keyboard_source_rows(sources), "", [&](const HotkeyStatus& s) {
      const HotkeyNotice said = hotkey_notice(s, bound_key_codes());
      notice.show(QString::fromStdString(said.line), QString::fromStdString(said.details));
    });
    const QLabel* line = window.findChild<QLabel*>(QString::fromLatin1(WindowNotice::kObjectName));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->isVisibleTo(&window), c.notice);
    EXPECT_EQ(window.height() > 490, c.notice) << window.height();
    if (c.notice) {
      EXPECT_GE(line->geometry().top(), 490);
      EXPECT_LE(line->geometry().bottom(), window.height());
      EXPECT_FALSE(line->text().isEmpty());
      EXPECT_TRUE(line->toolTip().contains(QStringLiteral("refused")))
          << line->toolTip().toStdString();
    }
    notice.show({}, {});
    EXPECT_FALSE(line->isVisibleTo(&window));
    EXPECT_EQ(window.height(), 490);
  }
}

}  // namespace
}  // namespace sb
