// Banner runs: direction per run, fixed step, moves relative to the label,
// and runs on real detached threads.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/decorations/decoration_clock.h"

namespace sb {
namespace {

class RecordingBanner : public BannerLabel {
 public:
  void set_text(const std::string&) override {}
  void nudge(int dy) override {
    std::lock_guard lock(mutex_);
    moves_.push_back(dy);
  }
  std::vector<int> moves() const {
    std::lock_guard lock(mutex_);
    return moves_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> moves_;
};

std::vector<int> run_of(int step) { return std::vector<int>(kBannerMoves, step); }

TEST(BannerDirection, FlipUsesLowestBitOnly) {
  struct Case {
    std::int32_t before, after;
    int step;
  } cases[] = {{0, 1, -1}, {1, 0, +1}, {6, 1, -1}, {3, 0, +1}, {-1, 0, +1}};
  for (const auto& c : cases) {
    std::atomic<std::int32_t> d{c.before};
    EXPECT_EQ(flip_banner_direction(d), c.step) << c.before;
    EXPECT_EQ(d.load(), c.after) << c.before;
  }
}

TEST(BannerRun, WaitsBeforeEachOfTwentyMovesAndKeepsItsStep) {
  std::atomic<std::int32_t> direction{0};
  std::vector<std::string> log;
  struct Label : BannerLabel {
    std::vector<std::string>* log;
    void set_text(const std::string&) override {}
    void nudge(int dy) override { log->push_back("move " + std::to_string(dy)); }
  } label;
  label.log = &log;
  int waits = 0;
  banner_bob(label, direction, [&](std::chrono::milliseconds ms) {
    log.push_back("wait " + std::to_string(ms.count()));
    // Another run flipping the flag midway must not change this run's step.
    if (++waits == 5) flip_banner_direction(direction);
  });
  std::vector<std::string> expected;
  for (int i = 0; i < kBannerMoves; ++i) {
    expected.push_back("wait 50");
    expected.push_back("move -1");
  }
  EXPECT_EQ(log, expected);
}

struct TickFixture : ::testing::Test {
  struct NoBox : PictureSlot {
    std::string picture() const override { return {}; }
    void set_picture(AssetBlob) override {}
  } box;
  struct NoClock : PeriodicTimer {
    void set_period(int) override {}
  } clock;
  std::shared_ptr<RecordingBanner> banner = std::make_shared<RecordingBanner>();
  ClockPorts ports{box, box, box, clock, banner, [](std::chrono::milliseconds) {}};
};

TEST_F(TickFixture, DirectionAlternatesPerRunNotPerTick) {
  bool can_start = true;
  BannerThreadStarter inline_starter = [&](std::function<void()> work) {
    if (!can_start) return false;
    work();
    return true;
  };
  std::vector<int> expected;
  on_slideshow_tick(ports, inline_starter);  // up: second line in view
  for (int m : run_of(-1)) expected.push_back(m);
  can_start = false;
  on_slideshow_tick(ports, inline_starter);  // no run, no flip
  can_start = true;
  on_slideshow_tick(ports, inline_starter);  // back down
  for (int m : run_of(+1)) expected.push_back(m);
  on_slideshow_tick(ports, inline_starter);
  for (int m : run_of(-1)) expected.push_back(m);
  EXPECT_EQ(banner->moves(), expected);
  EXPECT_EQ(ports.banner_direction->load(), 1);
}

// Waits for a condition with a deadline; the deadline only bounds a failure.
template <class Pred>
bool eventually(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(TickFixture, OverlappingRunsOnDetachedThreadsMoveOppositeWays) {
  // Two ticks at once: each run flips the shared flag once, so one goes up
  // and one goes down, and the label ends where it started.
  on_slideshow_tick(ports, start_detached_thread);
  on_slideshow_tick(ports, start_detached_thread);
  ASSERT_TRUE(eventually([&] { return banner->moves().size() == 2 * kBannerMoves; }));
  int up = 0, down = 0;
  for (int m : banner->moves()) (m < 0 ? up : down) += 1;
  EXPECT_EQ(up, kBannerMoves);
  EXPECT_EQ(down, kBannerMoves);
  EXPECT_EQ(ports.banner_direction->load(), 0);
}

}  // namespace
}  // namespace sb
