// The form's events: each control calls its handler, with the rules of the
// slider and the device list; the 90 sound buttons play their own clips.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QStyleOptionSlider>
#include <QTest>
#include <QThread>
#include <vector>

#include "assets/clip_catalogue.h"
#include "tests/ui/form_test_app.h"
#include "ui/qt/click_sound.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/colour_button.h"
#include "ui/qt/widgets/device_list.h"
#include "ui/qt/widgets/form_timer.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/push_button.h"
#include "ui/qt/widgets/tab_control.h"
#include "ui/qt/widgets/transparent_label.h"
#include "ui/qt/widgets/volume_slider.h"

namespace sb {
namespace {

// Every handler records what it saw.
struct Recorder {
  // Names in the order the handlers ran. Each handler adds here as well as to its own list, so
  // comparing the whole vector also proves that no other handler ran.
  std::vector<std::string> calls;
  std::vector<Clip> clips;
  std::vector<std::pair<int, int>> volumes;  // (argument, position read in the handler)
  std::vector<std::optional<int>> devices;   // the value the handler was given
  std::vector<PictureBox*> hovered;
  // Stays -1 until site_clicked runs and finds a ClickSound, so 0 means the handler ran before a
  // play was counted.
  int click_plays_seen = -1;
};

class FormEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::test_app();
    FormHandlers h;
    h.play_clip = [this](Clip c) {
      rec.calls.push_back("play_clip");
      rec.clips.push_back(c);
    };
    h.stop_playback = [this] { rec.calls.push_back("stop_playback"); };
    h.volume_changed = [this](int p) {
      rec.calls.push_back("volume_changed");
      rec.volumes.emplace_back(p, window->control<VolumeSlider>("滑块条1")->position());
    };
    h.device_selected = [this](std::optional<int> value) {
      rec.calls.push_back("device_selected");
      rec.devices.push_back(value);
    };
    h.toggle_window = [this] { rec.calls.push_back("toggle_window"); };
    h.site_clicked = [this] {
      rec.calls.push_back("site_clicked");
      if (auto* click = window->findChild<ClickSound*>()) rec.click_plays_seen = click->plays();
    };
    h.chat_badge_pressed = [this] { rec.calls.push_back("chat_badge_pressed"); };
    h.gallery_hover = [this](PictureBox* box) {
      rec.calls.push_back("gallery_hover");
      rec.hovered.push_back(box);
    };
    h.window_hover = [this] { rec.calls.push_back("window_hover"); };
    h.slideshow_tick = [this] { rec.calls.push_back("slideshow_tick"); };
    h.close_query = [this] { rec.calls.push_back("close_query"); };
    h.open_remote = [this] { rec.calls.push_back("open_remote"); };
    window = std::make_unique<MainWindow>(std::move(h));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void show_page(int page) { window->control<TabControl>("选择夹1")->set_current_page(page); }
  int count(const std::string& call) const {
    return static_cast<int>(std::count(rec.calls.begin(), rec.calls.end(), call));
  }

  // Declared before `window` and so destroyed after it: a handler called while the window is being
  // torn down still has a recorder to write to.
  Recorder rec;
  std::unique_ptr<MainWindow> window;
};

TEST_F(FormEventsTest, EverySoundButtonPlaysItsOwnClip) {
  for (const CatalogueRow& row : clip_catalogue()) {
    // The buttons are spread over several pages and are hidden while another page is current, so
    // the row's page comes to the front before the click.
    show_page(row.page);
    auto* button = window->control<PushButton>("按钮" + std::to_string(row.button));
    ASSERT_NE(button, nullptr);
    // Only the clips are cleared for each row. `rec.calls` keeps growing through the loop, which
    // is what the totals at the end count.
    rec.clips.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(rec.clips.size(), 1u) << row.button;
    EXPECT_EQ(rec.clips[0], row.clip) << row.button;
    // Guards the comparison above, which two empty clips would also pass.
    EXPECT_FALSE(row.clip.empty());
  }
  EXPECT_EQ(count("play_clip"), 90);
  // With 90 play_clip calls among 90 calls in total, neither the clicks nor the page switches
  // between them ran another handler.
  EXPECT_EQ(rec.calls.size(), 90u) << "a sound button does nothing else";
  // Two buttons may share one clip, so a clip does not identify the button that played it.
  EXPECT_EQ(catalogue_row_of_button(28)->clip, catalogue_row_of_button(41)->clip);
}

TEST_F(FormEventsTest, ButtonsCallTheirHandlers) {
  QTest::mouseClick(window->control<ColourButton>("超级按钮1"), Qt::LeftButton);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"stop_playback"});

  // 按钮91 is never shown, yet its click works from code.
  auto* toggle = window->control<PushButton>("按钮91");
  EXPECT_FALSE(toggle->isVisible());
  toggle->click();
  EXPECT_EQ(rec.calls.back(), "toggle_window");

  // One click sound, made over the embedded click when its button shows.
  const auto sounds = window->findChildren<ClickSound*>();
  // The object is already there while page 0 is showing. Its player is asked for only after page 4
  // has been shown.
  ASSERT_EQ(sounds.size(), 1);
  ClickSound* click = sounds.front();
  QTest::mouseClick(window->control<ColourButton>("超级按钮3"), Qt::LeftButton);
  EXPECT_EQ(rec.calls.back(), "site_clicked");
  EXPECT_EQ(click->plays(), 0) << "超级按钮3 has no click sound";

  // 超级按钮2 sits on page 4. The page must be shown before both the player check and the click.
  show_page(4);
  ASSERT_TRUE(click->has_player()) << "no player over the click's samples";
  QTest::mouseClick(window->control<ColourButton>("超级按钮2"), Qt::LeftButton);
  EXPECT_EQ(rec.calls.back(), "site_clicked");
  // The count was 0 before this click. A handler that ran ahead of the sound would have recorded 0
  // here instead of 1.
  EXPECT_EQ(rec.click_plays_seen, 1) << "the click sound starts before the handler runs";

  // Space on the focused colour button is a click too.
  auto* stop = window->control<ColourButton>("超级按钮1");
  stop->setFocus();
  QTest::keyClick(stop, Qt::Key_Space);
  // Two in total: the mouse click that opened the test and this key.
  EXPECT_EQ(count("stop_playback"), 2);
}

TEST_F(FormEventsTest, ChatBadgeTakesOnlyTheLeftButton) {
  auto* cover = window->control<TransparentLabel>("透明标签5");
  auto* badge = window->control<PictureBox>("图片框8");
  // These clicks go straight to the named widget, whatever lies on top of it, so cover and badge
  // are each tested for ignoring the right button.
  QTest::mouseClick(cover, Qt::RightButton);
  QTest::mouseClick(badge, Qt::RightButton);
  EXPECT_EQ(count("chat_badge_pressed"), 0);
  // Through the window, the press lands on the cover lying on top.
  QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, badge->geometry().center());
  QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, badge->geometry().center());
  EXPECT_EQ(count("chat_badge_pressed"), 1);
  // Sent to the badge itself this time. The total of 2 shows that both widgets lead to the same
  // handler, once per press and release.
  QTest::mouseClick(badge, Qt::LeftButton);
  EXPECT_EQ(count("chat_badge_pressed"), 2);
}

TEST_F(FormEventsTest, MouseMovesOverGalleryAndWindowSurface) {
  show_page(4);
  auto* box11 = window->control<PictureBox>("图片框11");
  QTest::mouseMove(box11, QPoint(20, 20));
  // The move may arrive through the event loop after mouseMove has returned, so the test polls for
  // up to five seconds instead of checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.hovered.empty(); }, 5000));
  EXPECT_EQ(rec.hovered.back(), box11);
  EXPECT_EQ(count("window_hover"), 0);

  // Over the tab control's empty area: neither the gallery nor the window.
  rec.calls.clear();
  // The tab control covers y 5 to 234 of the window, and the controls of page 4 end at x 389, so x
  // 395 and 396 hit the tab control alone.
  QTest::mouseMove(window.get(), QPoint(395, 200));
  QTest::mouseMove(window.get(), QPoint(396, 201));
  QCoreApplication::processEvents();
  EXPECT_EQ(count("window_hover"), 0);

  // Over the window's own surface, outside every control.
  QTest::mouseMove(window.get(), QPoint(1, 360));
  // The point (1, 360) is free: 图片框1 ends at y 347, 标签8 starts at x 4 and 图片框2 at y 375. The
  // gallery check below covers the earlier moves too, as the calls were last cleared before them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("window_hover") > 0; }, 5000));
  EXPECT_EQ(count("gallery_hover"), 0);
}

TEST_F(FormEventsTest, SliderFiresForUserStepsOnlyWithPositionReadable) {
  auto* slider = window->control<VolumeSlider>("滑块条1");
  slider->set_position(10);
  // Runs the event loop once, so that a queued notification would show up before the list is
  // checked for being empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(rec.volumes.empty()) << "writing the position from code fires nothing";
  EXPECT_EQ(slider->position(), 10);

  slider->setFocus();
  // The steps build on each other, each starting where the one before it stopped: 10, 11, 10, 15,
  // 10, 50, 1 and again 1.
  struct Step {
    Qt::Key key;
    int expected;
  };
  // Qt's keys: Right/Up add a step, PageUp adds a page; Home/End jump.
  const Step steps[] = {{Qt::Key_Right, 11},    {Qt::Key_Left, 10}, {Qt::Key_PageUp, 15},
                        {Qt::Key_PageDown, 10}, {Qt::Key_End, 50},  {Qt::Key_Home, 1},
                        {Qt::Key_Left, 1}};
  for (const Step& s : steps) {
    rec.volumes.clear();
    QTest::keyClick(slider, s.key);
    // Exactly one call is expected even for the last step, where Left at position 1 changes
    // nothing. The event follows the user's step, not a change of value.
    ASSERT_EQ(rec.volumes.size(), 1u) << "key " << s.key;
    EXPECT_EQ(rec.volumes[0], std::make_pair(s.expected, s.expected)) << "key " << s.key;
  }
  EXPECT_EQ(slider->position(), 1) << "never below 1";
}

TEST_F(FormEventsTest, SliderDragFiresOnEveryStep) {
  auto* slider = window->control<VolumeSlider>("滑块条1");
  slider->set_position(1);
  QStyleOptionSlider option;
  // The style works out the thumb's rectangle from this option alone, so range, position and ticks
  // must mirror the slider or the press would miss the thumb.
  option.initFrom(slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = option.sliderValue = slider->position();
  option.tickPosition = slider->tickPosition();
  option.subControls = QStyle::SC_SliderHandle;
  const QRect handle =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  QPoint at = handle.center();
  // Pressing on the thumb starts a drag, whereas a press elsewhere on the groove would not take
  // hold of it. The next line makes sure before moving.
  QTest::mousePress(slider, Qt::LeftButton, {}, at);
  ASSERT_TRUE(slider->isSliderDown());
  // The slider is 228 pixels wide for 49 steps, less than 5 pixels a step, so each move of 30
  // pixels passes several positions and must give a larger value.
  for (int i = 0; i < 6; ++i) {
    at += QPoint(30, 0);
    QTest::mouseMove(slider, at);
  }
  // Copied before the release, so a call made by letting go cannot count as one made during the
  // drag.
  const auto moves = rec.volumes;
  QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
  ASSERT_GE(moves.size(), 5u) << "the volume follows the thumb while it moves";
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].first, moves[i].second) << "position readable in the handler";
    if (i > 0) {
      EXPECT_GT(moves[i].first, moves[i - 1].first);
    }
  }
  EXPECT_EQ(moves.back().first, slider->position());
}

TEST_F(FormEventsTest, DeviceListFiresQueuedOnUserChoiceOnly) {
  auto* list = window->control<DeviceList>("组合框1");
  list->add_item(QStringLiteral("无声音"), 0);
  list->add_item(QStringLiteral("默认"), 1);
  list->add_item(QStringLiteral("扬声器"), 2);
  list->set_current_item(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(count("device_selected"), 0) << "setting the current item from code fires nothing";
  // Outputs that come and go: items put in, changed and removed from code,
  // the current one among them, fire nothing either.
  list->insert_item(0, std::string("新耳机"), 7);
  list->set_item(2, std::string("默认输出"), 1);
  list->remove_item(0);
  list->remove_item(1);
  list->insert_item(1, std::string("默认"), 1);
  list->set_current_item(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(count("device_selected"), 0) << "items changed from code fire nothing";
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentText(), QStringLiteral("默认"));

  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(count("device_selected"), 0) << "delivered through the event queue";
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("device_selected") == 1; }, 5000));
  EXPECT_EQ(rec.devices.back(), std::optional<int>(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(count("device_selected"), 1) << "once per choice";
}

TEST(DeviceListTest, SetCurrentItemClamps) {
  test::test_app();
  DeviceList list;
  // With no items even position 0 cannot be selected, so the index stays -1 and there is no value.
  list.set_current_item(0);
  EXPECT_EQ(list.current_item(), -1) << "empty list has none";
  EXPECT_EQ(list.current_value(), std::nullopt);
  list.add_item(QStringLiteral("a"), 10);
  list.add_item(QStringLiteral("b"), 20);
  list.add_item(QStringLiteral("c"), 30);
  struct Case {
    int position, index;
    std::optional<int> value;
  };
  // With three items the last index is 2, so 3 and 99 both end there, while anything below 0
  // clears the selection. The values differ from the indices so that one cannot pass for the
  // other.
  const Case cases[] = {{1, 1, 20},
                        {2, 2, 30},
                        {3, 2, 30},
                        {99, 2, 30},
                        {0, 0, 10},
                        {-1, -1, std::nullopt},
                        {-7, -1, std::nullopt}};
  for (const Case& c : cases) {
    list.set_current_item(c.position);
    EXPECT_EQ(list.current_item(), c.index) << c.position;
    EXPECT_EQ(list.current_value(), c.value) << c.position;
  }
}

TEST(DeviceListTest, DroppedListIsAtLeast160Tall) {
  test::test_app();
  QWidget host;
  host.resize(300, 300);
  // Owned by `host` as its Qt parent and destroyed with it, so it needs no delete.
  auto* list = new DeviceList(&host);
  list->setGeometry(10, 10, 208, 20);
  list->add_item(QStringLiteral("only one"), 1);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  list->showPopup();
  // The popup is a top-level window of its own, reached through the view inside it. With a single
  // item the rows alone would not need the minimum height.
  QWidget* popup = list->view()->window();
  ASSERT_NE(popup, &host);
  EXPECT_GE(popup->height(), DeviceList::kMinDroppedHeight);
  list->hidePopup();
}

TEST(FormTimerTest, PeriodRules) {
  test::test_app();
  FormTimer timer;
  int fired = 0;
  Qt::HANDLE fired_on = nullptr;
  QObject::connect(&timer, &FormTimer::fired, [&] {
    ++fired;
    fired_on = QThread::currentThreadId();
  });
  EXPECT_FALSE(timer.running());
  timer.set_period(20);
  EXPECT_TRUE(timer.running());
  // Two firings, since a timer that fires only once would pass a check for one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, 5000)) << "fires periodically";
  EXPECT_EQ(fired_on, QThread::currentThreadId()) << "on the thread of its event loop";

  timer.set_period(0);
  EXPECT_FALSE(timer.running());
  timer.set_period(30);
  timer.set_period(-5);
  EXPECT_FALSE(timer.running()) << "a negative period counts as 0";
  EXPECT_EQ(timer.period(), 0);
  // Taken after the timer was stopped, so only firings that come later can make the comparison
  // fail.
  const int before = fired;
  QTest::qWait(60);  // give a stopped timer the chance to misfire
  EXPECT_EQ(fired, before);
}

TEST_F(FormEventsTest, CloseQueryRunsAndTheWindowCloses) {
  // Closing is accepted and hides the window, but the object lives on: the fixture still owns it
  // and reads its visibility below.
  EXPECT_TRUE(window->close());
  EXPECT_EQ(rec.calls, std::vector<std::string>{"close_query"});
  EXPECT_FALSE(window->isVisible());
}

TEST_F(FormEventsTest, ClockIsBoundToTheSlideshowTick) {
  auto* clock = window->control<FormTimer>("时钟1");
  clock->set_period(10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("slideshow_tick") > 0; }, 5000));
  // Stops the timer so that it no longer ticks while the fixture is being torn down.
  clock->set_period(0);
}

// A right-click on a free spot opens the menu, and its one item the remote's
// dialog; on a control one acts on (the chat badge's right button opens
// nothing) there is no menu.
TEST_F(FormEventsTest, RightClickMenuOpensOnFreeSpotsOnly) {
  const struct {
    const char* control;
    bool menu;
  } cases[] = {{"图片框1", true}, {"标签1", true},    {"图片框8", false},
               {"按钮1", false},  {"滑块条1", false}, {"组合框1", false}};
  for (const auto& c : cases) {
    auto* target = window->control<QWidget>(c.control);
    ASSERT_NE(target, nullptr) << c.control;
    rec.calls.clear();
    bool menu_seen = false;
    QTimer::singleShot(100, window.get(), [&menu_seen] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        menu_seen = true;
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QTest::qWait(200);
    EXPECT_EQ(menu_seen, c.menu) << c.control;
    EXPECT_EQ(rec.calls,
              c.menu ? std::vector<std::string>{"open_remote"} : std::vector<std::string>{})
        << c.control;
  }
}

}  // namespace
}  // namespace sb
