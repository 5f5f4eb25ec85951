// Buttons, hotkey threads and the slider at once must never leave a stream
// alive that current_stream does not name.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/fake_engine.h"
#include "audio/playback.h"

namespace sb {
namespace {

// Count 1, length 1, then a single payload byte.
alignas(4) constexpr std::array<unsigned char, 9> kClip = {1, 0, 0, 0, 1, 0, 0, 0, 'x'};

TEST(PlaybackConcurrency, AtMostOneStreamAndItIsTheCurrentOne) {
  FakeEngine engine;
  engine.Init(-1, kOutputRate, 0, nullptr, nullptr);
  Playback playback(engine);
  playback.set_current_volume(1.0f);

  // Holds the threads back until all are created, so that their calls overlap.
  std::atomic<bool> go{false};
  std::atomic<int> players_left{4};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      // Each player makes 100 stops and 200 plays; adding t shifts the stops between neighbouring
      // threads.
      for (int i = 0; i < 300; ++i) {
        if ((i + t) % 3 == 0) playback.stop_playback();
        else playback.play_clip(Clip(kClip.data()));
      }
      --players_left;
    });
  }
  threads.emplace_back([&] {
    while (!go) std::this_thread::yield();
    // Runs through slider positions 1 to 50 and starts again, until the last player has counted
    // itself out.
    for (int position = 1; players_left > 0; position = position % 50 + 1) {
      playback.apply_volume(position);
      (void)playback.current_volume();
    }
  });
  go = true;
  for (auto& t : threads) t.join();

  EXPECT_LE(engine.most_live_streams(), 1u);
  ASSERT_LE(engine.live_streams(), 1u);
  // Zero or one stream may remain, depending on whether a stop or a play came last.
  if (engine.live_streams() == 1) {
    EXPECT_TRUE(engine.is_live(playback.current_stream()));
  }
}

}  // namespace
}  // namespace sb
