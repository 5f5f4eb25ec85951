// The built library through its eight functions, on SDL's disk driver: what
// reaches the device is read back from the file the driver writes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_exports.h"
#include "engine_test_support.h"

namespace sb::engine_test {
namespace {

constexpr int kRate = 44100;

class DiskOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { path_ = new std::string(use_disk_output()); }
  void SetUp() override { ASSERT_NE(BASS_Init(-1, kRate, 0, nullptr, nullptr), 0); }
  void TearDown() override {
    BASS_Free();
    std::filesystem::remove(*path_);
  }

  static uint32_t create(const std::vector<unsigned char>& bytes) {
    return BASS_StreamCreateFile(1, bytes.data(), 0, bytes.size(), 0);
  }
  // Waits until the output holds a loud span on the left channel (starting at
  // or after frame `from`) and `seconds` more of output after its start.
  static Stereo record(double seconds, std::size_t from = 0) {
    Stereo out;
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    const bool done = wait_for([&] {
      out = read_disk_output(*path_);
      Span span = loud_span(out, 0, 0.05f, from);
      return span.found && out.frames() > span.first + frames;
    });
    EXPECT_TRUE(done) << "no sound reached the output";
    return out;
  }
  static double seconds(Span span) {
    return static_cast<double>(span.last - span.first + 1) / kRate;
  }

  static std::string* path_;
};
std::string* DiskOutput::path_ = nullptr;

class EveryFormat : public DiskOutput, public ::testing::WithParamInterface<Fixture> {};

TEST_P(EveryFormat, PlaysAtItsPitchForItsLength) {
  const Fixture& f = GetParam();
  const auto bytes = fixture_bytes(f.name);
  const uint32_t h = create(bytes);
  ASSERT_NE(h, 0u);
  ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
  const Stereo out = record(f.seconds + 0.3);
  for (int channel : {0, 1}) {
    SCOPED_TRACE(channel);
    const Span span = loud_span(out, channel);
    ASSERT_TRUE(span.found);
    const double hz = channel == 0 ? f.left_hz : f.right_hz;
    EXPECT_NEAR(pitch_hz(out, channel, span, kRate), hz, hz * 0.01);
    // Decoders differ by up to one low-rate frame (24 ms) at the edges of a tone.
    EXPECT_NEAR(seconds(span), f.seconds, 0.025);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryFormat, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& row) {
                           std::string name = row.param.name.substr(0, row.param.name.size() - 4);
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST_F(DiskOutput, EndedClipPlaysAgainWholeOnRestart) {
  const auto bytes = fixture_bytes("mpeg25_11025_mono_cbr_info.mp3");  // 0.5 s
  const uint32_t h = create(bytes);
  ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
  Stereo out = record(0.8);
  const Span first = loud_span(out, 0);
  ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
  out = record(0.8, first.last + 1);
  const Span second = loud_span(out, 0, 0.05f, first.last + 1);
  EXPECT_NEAR(seconds(second), seconds(first), 0.005);
}

TEST_F(DiskOutput, TwoStreamsAreMixedAndEachKeepsItsVolume) {
  const auto low = fixture_bytes("mpeg2_24000_mono_cbr.mp3");  // 700 Hz, 0.6 s
  const auto high = fixture_bytes("tag_id3v2.mp3");            // 1000 Hz, 0.5 s
  const uint32_t a = create(low);
  const uint32_t b = create(high);
  ASSERT_NE(BASS_ChannelSetAttribute(b, SB_ENGINE_ATTRIB_VOLUME, 0.5f), 0);
  ASSERT_NE(BASS_ChannelPlay(a, 1), 0);
  ASSERT_NE(BASS_ChannelPlay(b, 1), 0);
  const Stereo out = record(0.8);
  const Span span = loud_span(out, 0);
  // Tone powers go with the square of the amplitude: 1000 Hz at half volume
  // carries a quarter of the power of 700 Hz at full volume.
  const double p700 = tone_power(out, 0, span, kRate, 700);
  const double p1000 = tone_power(out, 0, span, kRate, 1000);
  const double elsewhere = tone_power(out, 0, span, kRate, 1700);
  EXPECT_GT(p700, 100 * elsewhere);
  EXPECT_NEAR(p1000 / p700, 0.25, 0.05);
}

// While nothing plays the device is closed (the disk driver stops writing),
// and the next play opens it again: the sound reaches the new file.
TEST_F(DiskOutput, DeviceRestsWhileIdleAndOpensAgainToPlay) {
  // This one wants the rest, soon; the device takes the delay when it opens.
  BASS_Free();
  set_env("SB_ENGINE_REST_MS", "300");
  ASSERT_NE(BASS_Init(-1, kRate, 0, nullptr, nullptr), 0);
  set_env("SB_ENGINE_REST_MS", "600000");
  const auto bytes = fixture_bytes("mpeg2_24000_mono_cbr.mp3");  // 700 Hz, 0.6 s
  const uint32_t h = create(bytes);
  ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
  record(0.7);
  // Resting: the file has stopped growing.
  auto last_size = std::filesystem::file_size(*path_);
  auto steady_since = std::chrono::steady_clock::now();
  ASSERT_TRUE(wait_for([&] {
    const auto size = std::filesystem::file_size(*path_);
    const auto now = std::chrono::steady_clock::now();
    if (size != last_size) {
      last_size = size;
      steady_since = now;
    }
    return now - steady_since > std::chrono::milliseconds(300);
  })) << "the device never rested";
  // A device still open would write on into the removed file, unseen.
  std::filesystem::remove(*path_);
  ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
  const Stereo out = record(0.7);
  const Span span = loud_span(out, 0);
  EXPECT_NEAR(pitch_hz(out, 0, span, kRate), 700, 7);
  EXPECT_NEAR(seconds(span), 0.6, 0.025);
}

TEST_F(DiskOutput, FreeSilencesEverythingAndReinitPlaysAgain) {
  const auto bytes = fixture_bytes("mpeg1_44100_stereo_cbr_info.mp3");
  const uint32_t h = create(bytes);
  ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
  record(0.05);
  ASSERT_NE(BASS_Free(), 0);
  EXPECT_EQ(BASS_ChannelPlay(h, 1), 0);
  EXPECT_EQ(BASS_StreamFree(h), 0);
  EXPECT_EQ(BASS_Free(), 0);

  ASSERT_NE(BASS_Init(1, kRate, 0, nullptr, nullptr), 0);
  const uint32_t again = create(bytes);
  ASSERT_NE(again, 0u);
  EXPECT_NE(again, h);
  ASSERT_NE(BASS_ChannelPlay(again, 1), 0);
  const Stereo out = record(0.9);
  EXPECT_NEAR(seconds(loud_span(out, 0)), 0.6, 0.02);
}

}  // namespace
}  // namespace sb::engine_test
