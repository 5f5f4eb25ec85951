// The built library as the program meets it: loaded by file name, bound by
// function name, on SDL's dummy driver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/engine_exports.h"
#include "engine_test_support.h"

namespace {

class Library : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sb::engine_test::set_env("SDL_AUDIODRIVER", "dummy"); }
  void TearDown() override { BASS_Free(); }
};

TEST_F(Library, ExportsTheEightFunctionsByName) {
  std::string error;
  void* library = sb::engine_test::load_library(SB_ENGINE_LIBRARY_FILE, &error);
  ASSERT_NE(library, nullptr) << error;
  for (const char* name :
       {"BASS_GetDeviceInfo", "BASS_Init", "BASS_Free", "BASS_StreamCreateFile", "BASS_ChannelPlay",
        "BASS_ChannelSetAttribute", "BASS_ChannelStop", "BASS_StreamFree"}) {
    EXPECT_NE(sb::engine_test::find_function(library, name), nullptr) << name;
  }
  sb::engine_test::close_library(library);
}

TEST_F(Library, NumbersDevicesFromNoSoundThroughDefaultToTheListed) {
  DeviceInfo info{};
  ASSERT_NE(BASS_GetDeviceInfo(0, &info), 0);
  EXPECT_STREQ(info.name, "No sound");
  ASSERT_NE(BASS_GetDeviceInfo(1, &info), 0);
  EXPECT_STREQ(info.name, "Default");
  // The listing the board makes: 1 to 128 without stopping; the numbers that
  // exist come first, without gaps, and each has a name.
  uint32_t count = 0;
  for (uint32_t n = 1; n <= 128; ++n) {
    info = DeviceInfo{};
    if (BASS_GetDeviceInfo(n, &info) == 0) continue;
    EXPECT_EQ(n, count + 1) << "gap before device " << n;
    ASSERT_NE(info.name, nullptr);
    EXPECT_GT(std::string(info.name).size(), 0u);
    ++count;
  }
  EXPECT_GE(count, 1u);

  // Every listed number opens; the next one does not.
  for (int32_t n : {-1, 0, 1}) {
    SCOPED_TRACE(n);
    ASSERT_NE(BASS_Init(n, 44100, 0, nullptr, nullptr), 0);
    EXPECT_EQ(BASS_Init(n, 44100, 0, nullptr, nullptr), 0) << "already open";
    ASSERT_NE(BASS_Free(), 0);
  }
  for (int32_t n = 2; n <= static_cast<int32_t>(count); ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(BASS_Init(n, 44100, 0, nullptr, nullptr), 0);
    ASSERT_NE(BASS_Free(), 0);
  }
  EXPECT_EQ(BASS_Init(static_cast<int32_t>(count) + 1, 44100, 0, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_Free(), 0);
}

TEST_F(Library, NoSoundDeviceTakesStreams) {
  ASSERT_NE(BASS_Init(0, 44100, 0, nullptr, nullptr), 0);
  const auto bytes = sb::engine_test::fixture_bytes("mpeg1_44100_mono_cbr.mp3");
  const uint32_t h = BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
  ASSERT_NE(h, 0u);
  EXPECT_NE(BASS_ChannelPlay(h, 1), 0);
  EXPECT_NE(BASS_ChannelSetAttribute(h, SB_ENGINE_ATTRIB_VOLUME, 0.5f), 0);
  EXPECT_NE(BASS_ChannelStop(h), 0);
  EXPECT_NE(BASS_StreamFree(h), 0);
  EXPECT_EQ(BASS_StreamFree(h), 0);
}

}  // namespace
