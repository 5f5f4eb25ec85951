// Without any sound system SDL can start, only the "no sound" device exists,
// and everything else fails by its result.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/engine_exports.h"
#include "engine_test_support.h"

namespace {

TEST(NoSoundSystem, OnlyTheNullDeviceExistsAndItStillPlays) {
  sb::engine_test::set_env("SDL_AUDIODRIVER", "no_such_driver");
  DeviceInfo info{};
  EXPECT_EQ(BASS_GetDeviceInfo(1, &info), 0);
  EXPECT_EQ(BASS_GetDeviceInfo(2, &info), 0);
  EXPECT_EQ(BASS_Init(-1, 44100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_Init(2, 44100, 0, nullptr, nullptr), 0);
  const auto bytes = sb::engine_test::fixture_bytes("tag_id3v2.mp3");
  EXPECT_EQ(BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0), 0u);

  ASSERT_NE(BASS_GetDeviceInfo(0, &info), 0);
  ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  const uint32_t h = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
  ASSERT_NE(h, 0u);
  EXPECT_NE(BASS_ChannelPlay(h, 1), 0);
  EXPECT_NE(BASS_Free(), 0);
}

}  // namespace
