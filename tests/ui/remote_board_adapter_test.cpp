// The board's adapter for the phone remote against the real window: the
// buttons it lists are the window's sound buttons, each on its page with the
// caption it shows, and playing one plays what a click on it plays; the
// volume goes both ways between the remote and 滑块条1.
#include "app/remote_board_adapter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/form_test_app.h"
#include "ui/qt/main_window.h"
#include "ui/qt/widgets/tab_control.h"
#include "ui/qt/widgets/volume_slider.h"

namespace sb {
namespace {

using ::testing::ElementsAre;

// Work for the UI thread waits in a queue until the test runs it there.
class QueuedHandOver final : public UiHandOver {
 public:
  void run(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  std::size_t run_queued() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(queue_);
    }
    for (auto& work : now) work();
    return now.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

class CountingWatcher final : public RemoteBoardWatcher {
 public:
  void board_changed() override { ++calls; }
  std::atomic<int> calls{0};
};

// What the board's handlers were asked, from any thread.
struct Asked {
  std::mutex mutex;
  std::vector<const unsigned char*> clips;  // the clips' bytes
  int stops = 0;
  std::vector<int> volumes;
};

FormHandlers handlers_recording(Asked& asked) {
  FormHandlers h;
  h.play_clip = [&asked](Clip clip) {
    std::lock_guard lock(asked.mutex);
    asked.clips.push_back(clip.bytes().data());
  };
  h.stop_playback = [&asked] {
    std::lock_guard lock(asked.mutex);
    ++asked.stops;
  };
  h.volume_changed = [&asked](int position) {
    std::lock_guard lock(asked.mutex);
    asked.volumes.push_back(position);
  };
  return h;
}

// The clip a click on `button` plays, or nothing.
std::optional<const unsigned char*> clip_of_click(QPushButton& button, Asked& asked) {
  asked.clips.clear();
  button.click();
  if (asked.clips.size() != 1) return std::nullopt;
  return asked.clips[0];
}

TEST(RemoteBoardAdapter, ListsTheWindowsSoundButtonsAndPlaysWhatAClickOnEachPlays) {
  test::test_app();
  Asked asked;
  const FormHandlers handlers = handlers_recording(asked);
  MainWindow window(handlers);
  QueuedHandOver ui;
  RemoteBoardAdapter adapter(handlers, ui, {});
  auto* tabs = window.control<TabControl>("选择夹1");
  ASSERT_NE(tabs, nullptr);

  // The window's sound buttons, page by page in the order of the page's controls.
  std::vector<RemoteButton> shown;
  std::vector<std::string> titles;
  for (int page = 0; page < tabs->page_count(); ++page) {
    bool any = false;
    for (QWidget* control : tabs->page_controls(page)) {
      auto* button = qobject_cast<QPushButton*>(control);
      const std::string name = control->objectName().toStdString();
      if (button == nullptr || !name.starts_with("按钮")) continue;
      if (!clip_of_click(*button, asked)) continue;
      shown.push_back({std::stoi(name.substr(std::string("按钮").size())), page + 1,
                       button->text().toStdString()});
      any = true;
    }
    if (any) titles.push_back(tabs->header_text(page).trimmed().toStdString());
  }
  EXPECT_EQ(adapter.buttons(), shown);
  EXPECT_EQ(adapter.page_titles(), titles);
  EXPECT_THAT(titles, ElementsAre("主播常用", "主持常用", "更多音效"));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], (RemoteButton{1, 1, "段子笑声F5"}));

  // Each plays the clip its click plays, called from a worker as the server does.
  for (const RemoteButton& b : shown) {
    auto* button = window.control<QPushButton>("按钮" + std::to_string(b.number));
    const auto clicked = clip_of_click(*button, asked);
    asked.clips.clear();
    bool played = false;
    std::thread([&] { played = adapter.play_button(b.number); }).join();
    EXPECT_TRUE(played) << b.number;
    EXPECT_THAT(asked.clips, ElementsAre(*clicked)) << b.number;
  }
  // No sound button: nothing played (按钮91 is F10's hidden button).
  asked.clips.clear();
  for (int n : {0, -1, 91, 92, 1000}) EXPECT_FALSE(adapter.play_button(n)) << n;
  EXPECT_TRUE(asked.clips.empty());
  EXPECT_EQ(ui.run_queued(), 0u);  // playing needs no hand-over

  // Stop is 超级按钮1's click.
  auto* stop = window.control<QAbstractButton>("超级按钮1");
  ASSERT_NE(stop, nullptr);
  stop->click();
  std::thread([&] { adapter.stop(); }).join();
  EXPECT_EQ(asked.stops, 2);
}

TEST(RemoteBoardAdapter, TheVolumeGoesBothWaysBetweenTheRemoteAndTheWindowsSlider) {
  test::test_app();
  Asked asked;
  const FormHandlers handlers = handlers_recording(asked);
  MainWindow window(handlers);
  auto* slider = window.control<VolumeSlider>("滑块条1");
  ASSERT_NE(slider, nullptr);
  QueuedHandOver ui;
  RemoteBoardAdapter adapter(handlers, ui, [slider](int p) { slider->set_position(p); });
  CountingWatcher watcher;
  adapter.watch(&watcher);
  slider->set_position(50);  // where the creation sequence leaves it
  adapter.slider_moved(50);
  EXPECT_EQ(adapter.slider_position(), 50);
  watcher.calls = 0;

  // The remote moves it: the answer holds the new position at once; the
  // window's slider and the volume follow on the UI thread only.
  std::thread([&] { adapter.set_slider_position(20); }).join();
  EXPECT_EQ(adapter.slider_position(), 20);
  EXPECT_EQ(slider->position(), 50);
  EXPECT_TRUE(asked.volumes.empty());
  EXPECT_EQ(ui.run_queued(), 1u);
  EXPECT_EQ(slider->position(), 20);
  EXPECT_THAT(asked.volumes, ElementsAre(20));  // apply_volume, as the slider's handler does
  EXPECT_EQ(watcher.calls, 1);

  // The window's slider moves (a page step up, as a click on the channel):
  // the toolkit's handler tells the adapter, the remote reads it and hears of it.
  QObject::connect(slider, &VolumeSlider::position_changed, &window,
                   [&adapter](int p) { adapter.slider_moved(p); });
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(adapter.slider_position(), 25);
  EXPECT_EQ(watcher.calls, 2);

  // Out of range is held to it; no watcher after watch(nullptr).
  std::thread([&] { adapter.set_slider_position(500); }).join();
  ui.run_queued();
  EXPECT_EQ(slider->position(), kRemoteSliderMax);
  adapter.watch(nullptr);
  adapter.slider_moved(10);
  EXPECT_EQ(watcher.calls, 3);
}

}  // namespace
}  // namespace sb
