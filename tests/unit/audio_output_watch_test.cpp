// The output watch's thread and the selector's picks on the UI thread, over
// the fake engine (ThreadSanitizer runs these).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "audio/output_device_selector.h"
#include "audio/output_watch.h"
#include "settings/settings_file.h"
#include "tests/support/fake_device_list.h"
#include "tests/support/fake_engine.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

TEST(OutputWatchTest, HandsOnTheFirstListingAndEachChangeOnly) {
  std::mutex m;
  std::condition_variable seen;
  int taken = 0;
  std::vector<OutputListing> handed;
  {
    OutputWatch watch(
        [&] {
          std::lock_guard lock(m);
          ++taken;
          seen.notify_all();
          return OutputListing{0, {{1, taken < 3 ? "a" : "b", 0}}};
        },
        [&](OutputListing l) {
          std::lock_guard lock(m);
          handed.push_back(std::move(l));
          seen.notify_all();
        },
        std::chrono::milliseconds(1));
    std::unique_lock lock(m);
    EXPECT_TRUE(seen.wait_for(lock, std::chrono::seconds(10), [&] { return taken >= 5; }));
  }  // the lock goes before the watch stops
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].outputs[0].name, "a");
  EXPECT_EQ(handed[1].outputs[0].name, "b");
}

// As the board runs it: the watch lists on its thread while outputs come and
// go, its listings reach the UI thread through a queue, and the user picks
// there meanwhile. The last pick's output stays current and stored.
TEST(OutputWatchTest, ListingsAndPicksOnTwoThreads) {
  testing::TestFolder folder;
  const auto settings = settings_path(folder.path());
  FakeEngine engine;
  const std::map<std::uint32_t, std::string> one{{1, "Default"}, {2, "sinkA"}, {3, "sinkB"}};
  const std::map<std::uint32_t, std::string> other{
      {1, "Default"}, {2, "headset"}, {3, "sinkA"}, {4, "sinkB"}};
  engine.set_devices(one);
  FakeDeviceList list;
  OutputDeviceSelector selector(engine, Platform::system(), list, settings, nullptr);
  DeviceInfo record{};
  selector.fill_device_list(record);
  selector.open_output_device();

  std::mutex queue_mutex;
  std::deque<OutputListing> queue;
  std::atomic<bool> stop{false};
  std::thread system([&] {
    for (bool flip = false; !stop.load(); flip = !flip) {
      engine.set_devices(flip ? other : one);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  {
    OutputWatch watch([&] { return selector.take_listing(); },
                      [&](OutputListing l) {
                        std::lock_guard lock(queue_mutex);
                        queue.push_back(std::move(l));
                      },
                      std::chrono::milliseconds(1));
    for (int turn = 0; turn < 200; ++turn) {
      std::deque<OutputListing> now;
      {
        std::lock_guard lock(queue_mutex);
        now.swap(queue);
      }
      for (const auto& listing : now) selector.follow_listing(listing);
      if (turn % 10 == 0) {
        list.pick(static_cast<int>(list.items.size()) - 1);  // the last output: sinkB
        selector.switch_output_device(list.current_value());
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  stop.store(true);
  system.join();
  engine.set_devices(one);
  selector.follow_listing(selector.take_listing());
  EXPECT_EQ(read_profile_string(Platform::system(), settings, kSettingsSection, kDeviceKey),
            "1,output=sinkB");
  ASSERT_TRUE(list.current_position());
  EXPECT_EQ(list.items[static_cast<std::size_t>(*list.current_position())].first, "sinkB");
}

}  // namespace
}  // namespace sb
