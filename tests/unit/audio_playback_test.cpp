/*
 * Pins down the exact engine calls that playing, stopping and changing volume produce. Playback
 * keeps one stream handle and one volume: playing a clip stops and frees the old handle, creates
 * and starts a new stream, then applies the stored volume to it. The fake engine numbers its
 * streams from 1 and records each call, so the expected lists also show which handle was used.
 */
#include "audio/playback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "tests/support/fake_engine.h"

namespace sb {
namespace {

using ::testing::ElementsAre;

// Two tiny clips laid out as embedded blobs: count 1, length, then the bytes.
alignas(4) constexpr std::array<unsigned char, 13> kClipA = {1, 0,   0,   0,   5,   0,  0,
                                                             0, 'a', 'b', 'c', 'd', 'e'};
alignas(4) constexpr std::array<unsigned char, 11> kClipB = {1, 0, 0, 0, 3, 0, 0, 0, 'x', 'y', 'z'};

class PlaybackTest : public ::testing::Test {
 protected:
  // Clearing the log after Init lets each expected list begin with the first playback call.
  PlaybackTest() {
    engine.Init(-1, kOutputRate, 0, nullptr, nullptr);
    engine.clear_calls();
  }
  // The engine must be given the payload, eight bytes past the header, with the length from that
  // header. The array size picks the overload: 13 bytes leave a payload of 5, and 11 leave 3.
  static std::string created(const std::array<unsigned char, 13>& clip) {
    return "StreamCreateFile(1," + FakeEngine::pointer_text(clip.data() + 8) + ",0,5,0)";
  }
  static std::string created(const std::array<unsigned char, 11>& clip) {
    return "StreamCreateFile(1," + FakeEngine::pointer_text(clip.data() + 8) + ",0,3,0)";
  }
  // Declared before playback, which is built on it and so is destroyed first.
  FakeEngine engine;
  Playback playback{engine};
  Clip a{kClipA.data()};
  Clip b{kClipB.data()};
};

TEST_F(PlaybackTest, StartsWithNoStreamAndVolumeZero) {
  EXPECT_EQ(playback.current_stream(), 0u);
  EXPECT_EQ(playback.current_volume(), 0.0f);
}

// The first clip still issues stop and free, on handle 0. After that each clip releases the handle
// before it, 1 and then 2, before creating its own, so two streams never overlap.
TEST_F(PlaybackTest, EachClipCutsOffTheLastInTheExactCallOrder) {
  playback.set_current_volume(1.0f);
  playback.play_clip(a);
  playback.play_clip(b);
  playback.play_clip(b);  // the same clip again restarts it as a new stream
  EXPECT_THAT(engine.calls(),
              ElementsAre("ChannelStop(0)", "StreamFree(0)", created(kClipA), "ChannelPlay(1,1)",
                          "ChannelSetAttribute(1,2,1)",  //
                          "ChannelStop(1)", "StreamFree(1)", created(kClipB), "ChannelPlay(2,1)",
                          "ChannelSetAttribute(2,2,1)",  //
                          "ChannelStop(2)", "StreamFree(2)", created(kClipB), "ChannelPlay(3,1)",
                          "ChannelSetAttribute(3,2,1)"));
  EXPECT_EQ(playback.current_stream(), 3u);
  EXPECT_EQ(engine.live_streams(), 1u);
  EXPECT_TRUE(engine.is_playing(3));
}

// Because the handle is kept, a second stop repeats both calls on 1. The volume sent is 0, as none
// has been set.
TEST_F(PlaybackTest, StopFreesTheStreamAndKeepsItsHandle) {
  playback.stop_playback();  // nothing played yet
  playback.play_clip(a);
  playback.stop_playback();
  playback.stop_playback();  // twice in a row
  EXPECT_THAT(engine.calls(),
              ElementsAre("ChannelStop(0)", "StreamFree(0)",  //
                          "ChannelStop(0)", "StreamFree(0)", created(kClipA), "ChannelPlay(1,1)",
                          "ChannelSetAttribute(1,2,0)",       //
                          "ChannelStop(1)", "StreamFree(1)",  //
                          "ChannelStop(1)", "StreamFree(1)"));
  EXPECT_EQ(playback.current_stream(), 1u);
  EXPECT_EQ(engine.live_streams(), 0u);
}

// Volume is position / 50, so 25 gives 0.5 and the lowest position, 1, gives 0.02. The way back
// must return the same whole position, with no step lost to float rounding.
TEST_F(PlaybackTest, SliderPositionGivesVolume) {
  const struct {
    int position;
    float volume;
  } cases[] = {{1, 0.02f}, {2, 0.04f}, {25, 0.5f}, {49, 0.98f}, {50, 1.0f}};
  for (const auto& c : cases) {
    playback.apply_volume(c.position);
    EXPECT_EQ(playback.current_volume(), c.volume) << c.position;
    EXPECT_EQ(slider_of_volume(c.volume), c.position) << c.position;
  }
}

TEST_F(PlaybackTest, VolumeMovedWhileSilentAppliesToTheNextClip) {
  playback.set_current_volume(1.0f);
  playback.apply_volume(25);
  // With nothing playing the change still goes to the engine, on handle 0; it is the stored value
  // that reaches the next clip.
  EXPECT_THAT(engine.calls(), ElementsAre("ChannelSetAttribute(0,2,0.5)"));
  playback.play_clip(a);
  EXPECT_FLOAT_EQ(engine.volume_of(playback.current_stream()), 0.5f);
  playback.apply_volume(1);
  EXPECT_FLOAT_EQ(engine.volume_of(playback.current_stream()), 0.02f);
}

// The old clip is gone before creation is tried, so a failure leaves silence. The play and volume
// calls still follow, on handle 0, and that 0 replaces the old handle.
TEST_F(PlaybackTest, FailedCreationStoresZeroAfterStoppingTheOldClip) {
  playback.play_clip(a);
  engine.fail_stream_creation(true);
  engine.clear_calls();
  playback.play_clip(b);
  EXPECT_THAT(engine.calls(), ElementsAre("ChannelStop(1)", "StreamFree(1)", created(kClipB),
                                          "ChannelPlay(0,1)", "ChannelSetAttribute(0,2,0)"));
  EXPECT_EQ(playback.current_stream(), 0u);
  EXPECT_EQ(engine.live_streams(), 0u);
}

}  // namespace
}  // namespace sb
