// A device that stops reaching its output (the output unplugged, the sound
// server restarted) on SDL's dummy driver: a scripted driver in front of it
// lists the outputs a sound server would and says when the open device is
// lost, while the dummy driver's devices really pull the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_test_support.h"
#include "sdl_backend.h"
#include "sdl_driver.h"

namespace sb::engine {
namespace {

class ScriptedDriver final : public AudioDriver {
 public:
  explicit ScriptedDriver(std::vector<std::string> listed) : listed_(std::move(listed)) {}

  std::optional<std::vector<std::string>> outputs() override {
    std::lock_guard lock(mutex_);
    return listed_;
  }
  // Every opening is of the dummy driver's one device; a name must be listed.
  SDL_AudioDeviceID open(const char* name, const SDL_AudioSpec& want) override {
    {
      std::lock_guard lock(mutex_);
      opened_.push_back(name != nullptr ? name : "");
      if (name != nullptr && std::find(listed_.begin(), listed_.end(), name) == listed_.end())
        return 0;
    }
    const SDL_AudioDeviceID id = sdl_audio_driver().open(nullptr, want);
    std::lock_guard lock(mutex_);
    open_id_ = id;
    return id;
  }
  void close(SDL_AudioDeviceID id) override {
    sdl_audio_driver().close(id);
    std::lock_guard lock(mutex_);
    if (open_id_ == id) open_id_ = 0;
  }
  bool lost(SDL_AudioDeviceID id) override {
    {
      std::lock_guard lock(mutex_);
      if (lost_.count(id) != 0) return true;
    }
    return sdl_audio_driver().lost(id);
  }
  void renew(std::chrono::milliseconds) override { renewals_.fetch_add(1); }

  // The open device stops reaching its output; the listing becomes `now`.
  void lose_device(std::vector<std::string> now) {
    std::lock_guard lock(mutex_);
    lost_.insert(open_id_);
    listed_ = std::move(now);
  }
  void list(std::vector<std::string> now) {
    std::lock_guard lock(mutex_);
    listed_ = std::move(now);
  }
  std::vector<std::string> opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  bool closed() {
    std::lock_guard lock(mutex_);
    return open_id_ == 0;
  }
  int renewals() const { return renewals_.load(); }

 private:
  std::mutex mutex_;
  std::vector<std::string> listed_;
  std::vector<std::string> opened_;  // names asked for, "" for the default output
  std::set<SDL_AudioDeviceID> lost_;
  SDL_AudioDeviceID open_id_ = 0;
  std::atomic<int> renewals_{0};
};

using Opened = std::vector<std::string>;

class EngineLostDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_test::set_env("SDL_AUDIODRIVER", "dummy");
    // No rest within a test: only a lost device may close.
    engine_test::set_env("SB_ENGINE_REST_MS", "600000");
  }
  void TearDown() override { engine.free(); }

  // A clip of about 2 s: four copies of one, frame after frame.
  uint32_t long_clip() {
    const auto one = engine_test::fixture_bytes("mpeg1_44100_joint_cbr_noinfo.mp3");
    for (int i = 0; i < 4; ++i) clip.insert(clip.end(), one.begin(), one.end());
    return engine.create_stream(1, clip.data(), 0, clip.size(), 0);
  }
  bool opened(const Opened& expected) {
    return engine_test::wait_for([&] { return driver.opened() == expected; });
  }
  // Device `n` as a fresh listing that starts at 1 has it.
  std::pair<std::string, uint32_t> listed(uint32_t n) {
    DeviceInfo info{};
    if (engine.device_info(1, &info) == 0 || engine.device_info(n, &info) == 0) return {"", 0};
    return {info.name, info.flags};
  }

  ScriptedDriver driver{{"Speakers", "Headset"}};
  std::unique_ptr<DeviceBackend> backend = make_sdl_backend(driver);
  Engine engine{*backend};
  std::vector<unsigned char> clip;
  const uint32_t kHere = SB_ENGINE_DEVICE_ENABLED | SB_ENGINE_DEVICE_INIT;
};

TEST_F(EngineLostDevice, AnIdleLostDeviceClosesAtOnceAndTheNextPlayOpensIt) {
  ASSERT_EQ(engine.init(-1, 44100), 1);
  const auto tone = engine_test::fixture_bytes("mpeg1_44100_mono_cbr.mp3");
  const uint32_t s = engine.create_stream(1, tone.data(), 0, tone.size(), 0);
  ASSERT_NE(s, 0u);

  driver.lose_device({"Speakers", "Headset"});
  ASSERT_TRUE(engine_test::wait_for([&] { return driver.closed(); }))
      << "a lost device stays open while nothing plays";
  EXPECT_EQ(driver.opened(), (Opened{""})) << "nothing played: nothing to open for";
  EXPECT_GE(driver.renewals(), 1);

  ASSERT_EQ(engine.play(s, 1), 1);
  EXPECT_TRUE(opened({"", ""}));
  EXPECT_TRUE(engine_test::wait_for([&] { return !engine.is_playing(s); }))
      << "the device opened again pulls the clip to its end";
}

TEST_F(EngineLostDevice, ADeviceLostWhilePlayingOpensAgainAndTheClipGoesOn) {
  ASSERT_EQ(engine.init(3, 44100), 1);
  const uint32_t h = long_clip();
  ASSERT_NE(h, 0u);
  ASSERT_EQ(engine.play(h, 1), 1);
  // The sound server restarted: the output is listed as before.
  driver.lose_device({"Speakers", "Headset"});
  EXPECT_TRUE(opened({"Headset", "Headset"})) << "opened again without a play";
  EXPECT_GE(driver.renewals(), 1) << "a named output is looked up in a renewed listing";
  EXPECT_TRUE(engine.is_playing(h));
  EXPECT_TRUE(engine_test::wait_for([&] { return !engine.is_playing(h); }));
  EXPECT_EQ(listed(3), std::make_pair(std::string("Headset"), kHere));
}

// The output unplugged and plugged back: SDL lists it again as "Headset (2)".
TEST_F(EngineLostDevice, AGoneOutputPlaysOnTheDefaultUntilItIsListedAgain) {
  ASSERT_EQ(engine.init(3, 44100), 1);
  const uint32_t h = long_clip();
  ASSERT_NE(h, 0u);
  driver.lose_device({"Speakers"});
  ASSERT_TRUE(engine_test::wait_for([&] { return driver.closed(); }));
  ASSERT_EQ(engine.play(h, 1), 1);
  EXPECT_TRUE(opened({"Headset", ""})) << "the default output stands in";
  // The engine says so: the pick is listed after the outputs, not enabled.
  EXPECT_EQ(listed(2), std::make_pair(std::string("Speakers"), SB_ENGINE_DEVICE_ENABLED));
  EXPECT_EQ(listed(3), std::make_pair(std::string("Headset"), SB_ENGINE_DEVICE_INIT));

  driver.list({"Speakers", "Headset (2)"});
  EXPECT_TRUE(opened({"Headset", "", "Headset (2)"})) << "back to it while the clip plays";
  EXPECT_TRUE(engine.is_playing(h));
  EXPECT_EQ(listed(3), std::make_pair(std::string("Headset"), kHere));
  EXPECT_EQ(listed(4).second, 0u);
}

// SDL tells twins (and an output back before its old entry is dropped)
// apart by a number; the engine lists their one name and opens each by its
// place.
TEST_F(EngineLostDevice, TwinsAreListedByOneNameAndOpenedByTheirPlace) {
  driver.list({"Headset", "Speakers", "Headset (2)"});
  EXPECT_EQ(listed(2).first, "Headset");
  EXPECT_EQ(listed(3).first, "Speakers");
  EXPECT_EQ(listed(4).first, "Headset");
  ASSERT_EQ(engine.init(4, 44100), 1);
  EXPECT_EQ(driver.opened(), (Opened{"Headset (2)"}));
  EXPECT_EQ(listed(2).second, SB_ENGINE_DEVICE_ENABLED);
  EXPECT_EQ(listed(4).second, kHere);
}

}  // namespace
}  // namespace sb::engine
