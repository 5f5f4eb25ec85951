// The engine's logic over a backend the test controls: the test itself pulls
// the mixed output block by block, so every comparison is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <mpg123.h>

#include <fstream>
#include <sstream>

#include "block_size.h"
#include "engine.h"
#include "null_output.h"
#include "engine_test_support.h"
#include "manual_backend.h"

namespace sb::engine {
namespace {

using engine_test::fixture_bytes;
using engine_test::ManualBackend;

constexpr int kBlock = 512;

class EngineCore : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(engine.init(-1, 44100), 1); }

  uint32_t create(const std::vector<unsigned char>& bytes) {
    return engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
  }
  // Pulls `blocks` blocks of mixed output.
  std::vector<float> pull(int blocks) {
    std::vector<float> out(static_cast<std::size_t>(2 * kBlock * blocks));
    for (int b = 0; b < blocks; ++b) engine.render(out.data() + 2 * kBlock * b, kBlock);
    return out;
  }
  static bool silent(const std::vector<float>& audio) {
    for (float s : audio) {
      if (s != 0.0f) return false;
    }
    return true;
  }

  ManualBackend backend;
  Engine engine{backend};
  std::vector<unsigned char> tone = fixture_bytes("mpeg1_44100_mono_cbr.mp3");     // 0.4 s
  std::vector<unsigned char> other = fixture_bytes("mpeg2_16000_stereo_cbr.mp3");  // 0.6 s
};

// 0.4 s at 44.1 kHz is about 35 blocks; 60 blocks cover it and its end.
constexpr int kWholeClip = 60;

TEST_F(EngineCore, RestartPlaysTheSameSamplesFromTheFirstFrame) {
  const uint32_t h = create(tone);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(engine.play(h, 1), 1);
  const auto first = pull(kWholeClip);
  ASSERT_FALSE(silent(first));

  // Restart in the middle, and again after the clip ended by itself.
  ASSERT_EQ(engine.play(h, 1), 1);
  const auto partial = pull(10);
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), first.begin()));
  ASSERT_EQ(engine.play(h, 1), 1);
  EXPECT_EQ(pull(kWholeClip), first);
}

TEST_F(EngineCore, EndedStreamIsHeldSilentAndPlaysAgainFromTheStart) {
  const uint32_t h = create(tone);
  ASSERT_EQ(engine.play(h, 1), 1);
  const auto first = pull(kWholeClip);
  EXPECT_TRUE(silent(pull(5)));
  // Still a live handle: every call works on it.
  EXPECT_EQ(engine.set_attribute(h, SB_ENGINE_ATTRIB_VOLUME, 1.0f), 1);
  EXPECT_EQ(engine.stop(h), 1);
  EXPECT_EQ(engine.play(h, 0), 1);
  EXPECT_EQ(pull(kWholeClip), first);
  EXPECT_EQ(engine.free_stream(h), 1);
}

TEST_F(EngineCore, StopHoldsThePlaceAndPlayWithoutRestartResumes) {
  const uint32_t h = create(tone);
  ASSERT_EQ(engine.play(h, 1), 1);
  const auto whole = pull(kWholeClip);

  ASSERT_EQ(engine.play(h, 1), 1);
  auto resumed = pull(7);
  ASSERT_EQ(engine.stop(h), 1);
  EXPECT_TRUE(silent(pull(3)));
  ASSERT_EQ(engine.play(h, 0), 1);
  const auto rest = pull(kWholeClip - 7);
  resumed.insert(resumed.end(), rest.begin(), rest.end());
  EXPECT_EQ(resumed, whole);
}

TEST_F(EngineCore, VolumeScalesFromTheNextBlockAndStreamsAddUp) {
  const uint32_t a = create(tone);
  const uint32_t b = create(other);
  ASSERT_EQ(engine.play(a, 1), 1);
  const auto alone_a = pull(kWholeClip);
  ASSERT_EQ(engine.play(b, 1), 1);
  const auto alone_b = pull(kWholeClip);

  // Half volume from the first block: exactly half of every sample.
  ASSERT_EQ(engine.set_attribute(a, SB_ENGINE_ATTRIB_VOLUME, 0.5f), 1);
  ASSERT_EQ(engine.play(a, 1), 1);
  const auto half = pull(kWholeClip);
  for (std::size_t i = 0; i < half.size(); ++i) ASSERT_EQ(half[i], alone_a[i] * 0.5f) << i;

  // Both at full volume at once: the sum of each alone.
  ASSERT_EQ(engine.set_attribute(a, SB_ENGINE_ATTRIB_VOLUME, 1.0f), 1);
  ASSERT_EQ(engine.play(a, 1), 1);
  ASSERT_EQ(engine.play(b, 1), 1);
  const auto both = pull(kWholeClip);
  for (std::size_t i = 0; i < both.size(); ++i) ASSERT_EQ(both[i], alone_a[i] + alone_b[i]) << i;

  // A change while playing takes effect at the next block.
  ASSERT_EQ(engine.free_stream(b), 1);
  ASSERT_EQ(engine.play(a, 1), 1);
  const auto loud = pull(4);
  ASSERT_EQ(engine.set_attribute(a, SB_ENGINE_ATTRIB_VOLUME, 0.25f), 1);
  const auto quiet = pull(4);
  EXPECT_TRUE(std::equal(loud.begin(), loud.end(), alone_a.begin()));
  for (std::size_t i = 0; i < quiet.size(); ++i) {
    ASSERT_EQ(quiet[i], alone_a[loud.size() + i] * 0.25f) << i;
  }
}

TEST_F(EngineCore, VolumeOutsideTheRangeIsClampedAndOtherAttributesFail) {
  const uint32_t h = create(tone);
  ASSERT_EQ(engine.play(h, 1), 1);
  const auto full = pull(kWholeClip);
  ASSERT_EQ(engine.set_attribute(h, SB_ENGINE_ATTRIB_VOLUME, 7.0f), 1);
  ASSERT_EQ(engine.play(h, 1), 1);
  EXPECT_EQ(pull(kWholeClip), full);
  ASSERT_EQ(engine.set_attribute(h, SB_ENGINE_ATTRIB_VOLUME, -1.0f), 1);
  ASSERT_EQ(engine.play(h, 1), 1);
  EXPECT_TRUE(silent(pull(kWholeClip)));
  EXPECT_EQ(engine.set_attribute(h, 1, 0.5f), 0);
  EXPECT_EQ(engine.set_attribute(h, SB_ENGINE_ATTRIB_VOLUME, std::nanf("")), 0);
}

TEST_F(EngineCore, DeadHandlesFailWithoutEffect) {
  const uint32_t freed = create(tone);
  ASSERT_EQ(engine.free_stream(freed), 1);
  const uint32_t live = create(tone);
  ASSERT_NE(live, freed);
  ASSERT_EQ(engine.play(live, 1), 1);

  for (uint32_t dead : {0u, freed, live + 1000u}) {
    SCOPED_TRACE(dead);
    EXPECT_EQ(engine.play(dead, 1), 0);
    EXPECT_EQ(engine.stop(dead), 0);
    EXPECT_EQ(engine.set_attribute(dead, SB_ENGINE_ATTRIB_VOLUME, 0.0f), 0);
    EXPECT_EQ(engine.free_stream(dead), 0);
  }
  // The live stream was not touched by any of them.
  EXPECT_FALSE(silent(pull(3)));

  // After the engine is released every handle is dead, also across a re-init,
  // and new handles never repeat old ones.
  ASSERT_EQ(engine.free(), 1);
  EXPECT_TRUE(silent(pull(3)));
  ASSERT_EQ(engine.init(0, 44100), 1);
  EXPECT_EQ(engine.play(live, 1), 0);
  EXPECT_EQ(engine.free_stream(live), 0);
  const uint32_t fresh = create(tone);
  EXPECT_NE(fresh, 0u);
  EXPECT_NE(fresh, live);
  EXPECT_NE(fresh, freed);
}

TEST_F(EngineCore, OpenAndReleaseFollowTheirRules) {
  EXPECT_EQ(engine.init(-1, 44100), 0) << "already open";
  ASSERT_EQ(engine.free(), 1);
  EXPECT_EQ(engine.free(), 0) << "nothing open";
  EXPECT_EQ(create(tone), 0u) << "no stream without an open device";
  EXPECT_EQ(engine.init(-1, 0), 0);
  EXPECT_EQ(engine.init(-2, 44100), 0);

  backend.fail_open = true;
  EXPECT_EQ(engine.init(1, 44100), 0);
  EXPECT_EQ(create(tone), 0u);
  backend.fail_open = false;
  EXPECT_EQ(engine.init(1, 44100), 1);
  EXPECT_EQ(backend.opened_rate, 44100);
}

// The device's block: a pull later than the two blocks buffered ahead means
// the stream ran dry; the next opening doubles the block, up to the largest.
TEST(EngineBlockSize, GrowsOnlyAfterFallingBehindAndStopsAtTheLargest) {
  constexpr std::int64_t ms = 1'000'000;
  struct Case {
    std::int64_t gap_ns;
    int frames, rate;
    bool behind;
  };
  for (const Case& c :
       {Case{6 * ms, 256, 44100, false},   // on time (5.8 ms)
        Case{11 * ms, 256, 44100, false},  // late, still within 11.6 ms
        Case{12 * ms, 256, 44100, true},   // past both blocks
        Case{23 * ms, 512, 44100, false},  // 23.2 ms buffered
        Case{24 * ms, 512, 44100, true}, Case{10 * ms, 256, 48000, false},  // 10.7 ms at 48 kHz
        Case{11 * ms, 256, 48000, true}}) {
    EXPECT_EQ(fell_behind(c.gap_ns, c.frames, c.rate), c.behind)
        << c.gap_ns / ms << " ms after a pull of " << c.frames << " frames at " << c.rate;
  }
  EXPECT_EQ(next_block_frames(kFirstBlockFrames, false), kFirstBlockFrames);
  int frames = kFirstBlockFrames;
  std::vector<int> grown;
  for (int i = 0; i < 4; ++i) grown.push_back(frames = next_block_frames(frames, true));
  EXPECT_EQ(grown, (std::vector<int>{512, 1024, 1024, 1024}));
  EXPECT_EQ(next_block_frames(1024, false), 1024);  // never smaller again
}

TEST(EngineDevices, NumberingFollowsTheBackendsListing) {
  ManualBackend backend;
  Engine engine{backend};
  DeviceInfo info{};
  struct Row {
    uint32_t device;
    const char* name;  // nullptr: no such device
    uint32_t flags;
  };
  const Row rows[] = {
      {0, "No sound", SB_ENGINE_DEVICE_ENABLED},
      {1, "Default", SB_ENGINE_DEVICE_ENABLED | SB_ENGINE_DEVICE_IS_DEFAULT},
      {2, "Speakers", SB_ENGINE_DEVICE_ENABLED},
      {3, "Headphones", SB_ENGINE_DEVICE_ENABLED},
      {4, nullptr, 0},
      {128, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device);
    info = DeviceInfo{};
    ASSERT_EQ(engine.device_info(row.device, &info), row.name ? 1 : 0);
    if (row.name == nullptr) continue;
    EXPECT_STREQ(info.name, row.name);
    EXPECT_EQ(info.flags, row.flags);
  }
  EXPECT_EQ(engine.device_info(0, nullptr), 0);

  // Names stay readable after the listing changes.
  engine.device_info(3, &info);
  const char* kept = info.name;
  backend.outputs = {"USB"};
  ASSERT_EQ(engine.device_info(1, &info), 1);
  EXPECT_STREQ(kept, "Headphones");
  EXPECT_EQ(engine.device_info(3, &info), 0);

  // Which output each number opens.
  struct Open {
    int32_t device;
    int32_t result;
    OutputChoice::Kind kind;
    const char* name;
  };
  const Open opens[] = {
      {-1, 1, OutputChoice::Kind::system_default, ""}, {0, 1, OutputChoice::Kind::null, ""},
      {1, 1, OutputChoice::Kind::system_default, ""},  {2, 1, OutputChoice::Kind::named, "USB"},
      {3, 0, OutputChoice::Kind::null, nullptr},
  };
  for (const Open& o : opens) {
    SCOPED_TRACE(o.device);
    backend.opened.clear();
    ASSERT_EQ(engine.init(o.device, 44100), o.result);
    if (o.result == 0) {
      EXPECT_TRUE(backend.opened.empty());
      continue;
    }
    ASSERT_EQ(backend.opened.size(), 1u);
    EXPECT_EQ(backend.opened[0].kind, o.kind);
    EXPECT_EQ(backend.opened[0].name, o.name);
    ASSERT_EQ(engine.free(), 1);
  }

  // Without a sound system only "no sound" is there.
  backend.available = false;
  EXPECT_EQ(engine.device_info(1, &info), 0);
  EXPECT_EQ(engine.device_info(0, &info), 1);
}

// Two identical headsets share one description; each number still opens its
// own: the backend is told which of the same-named outputs is meant.
TEST(EngineDevices, TwinsWithOneDescriptionAreTwoOutputs) {
  ManualBackend backend;
  backend.outputs = {"USB Headset", "Speakers", "USB Headset", "USB Headset"};
  Engine engine{backend};
  DeviceInfo info{};
  ASSERT_EQ(engine.device_info(1, &info), 1);
  for (uint32_t device : {2u, 4u, 5u}) {
    ASSERT_EQ(engine.device_info(device, &info), 1);
    EXPECT_STREQ(info.name, "USB Headset");
  }
  struct Row {
    int32_t device;
    const char* name;
    int occurrence;
  };
  const Row rows[] = {
      {2, "USB Headset", 0}, {3, "Speakers", 0}, {4, "USB Headset", 1}, {5, "USB Headset", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device);
    backend.opened.clear();
    ASSERT_EQ(engine.init(row.device, 44100), 1);
    ASSERT_EQ(backend.opened.size(), 1u);
    EXPECT_EQ(backend.opened[0].kind, OutputChoice::Kind::named);
    EXPECT_EQ(backend.opened[0].name, row.name);
    EXPECT_EQ(backend.opened[0].occurrence, row.occurrence);
    // A backend finds it again in a listing where others came and went.
    std::vector<std::string> later = {"HDMI", "USB Headset", "USB Headset", "Speakers",
                                      "USB Headset"};
    const std::size_t at[] = {1, 3, 2, 4};
    EXPECT_EQ(find_output(later, backend.opened[0]), at[row.device - 2]);
    ASSERT_EQ(engine.free(), 1);
  }
  EXPECT_EQ(find_output({"USB Headset"}, OutputChoice{OutputChoice::Kind::named, "USB Headset", 1}),
            std::nullopt);
}

// The open device's entry is marked wherever the listing puts it; a named
// output that is gone is listed after the others, marked but not enabled,
// until it is back or the engine is freed.
TEST(EngineDevices, TheOpenDeviceIsMarkedAndAGoneOneIsListedLast) {
  ManualBackend backend;
  Engine engine{backend};
  constexpr uint32_t kOn = SB_ENGINE_DEVICE_ENABLED;
  constexpr uint32_t kOpen = SB_ENGINE_DEVICE_ENABLED | SB_ENGINE_DEVICE_INIT;
  constexpr uint32_t kGone = SB_ENGINE_DEVICE_INIT;
  constexpr uint32_t kDefault = SB_ENGINE_DEVICE_ENABLED | SB_ENGINE_DEVICE_IS_DEFAULT;
  // Each fresh listing as (name, flags) from device 0 up.
  const auto listing = [&] {
    std::vector<std::pair<std::string, uint32_t>> seen;
    DeviceInfo info{};
    if (engine.device_info(1, &info) == 0) return seen;
    for (uint32_t n = 0; engine.device_info(n, &info) != 0; ++n)
      seen.emplace_back(info.name, info.flags);
    return seen;
  };
  using L = std::vector<std::pair<std::string, uint32_t>>;
  ASSERT_EQ(engine.init(3, 44100), 1);  // Headphones
  struct Step {
    std::vector<std::string> outputs;
    L expected;
  };
  const Step steps[] = {
      {{"Speakers", "Headphones"},
       {{"No sound", kOn}, {"Default", kDefault}, {"Speakers", kOn}, {"Headphones", kOpen}}},
      {{"Speakers"},
       {{"No sound", kOn}, {"Default", kDefault}, {"Speakers", kOn}, {"Headphones", kGone}}},
      {{"Headphones", "HDMI", "Speakers"},
       {{"No sound", kOn},
        {"Default", kDefault},
        {"Headphones", kOpen},
        {"HDMI", kOn},
        {"Speakers", kOn}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.outputs.size());
    backend.outputs = step.outputs;
    EXPECT_EQ(listing(), step.expected);
  }
  ASSERT_EQ(engine.free(), 1);
  backend.outputs = {"Speakers"};
  EXPECT_EQ(listing(), (L{{"No sound", kOn}, {"Default", kDefault}, {"Speakers", kOn}}));
  for (int32_t device : {0, -1}) {
    ASSERT_EQ(engine.init(device, 44100), 1);
    const auto seen = listing();
    EXPECT_EQ(seen[0].second, device == 0 ? kOn | SB_ENGINE_DEVICE_INIT : kOn);
    EXPECT_EQ(seen[1].second, device == 0 ? kDefault : kDefault | SB_ENGINE_DEVICE_INIT);
    ASSERT_EQ(engine.free(), 1);
  }
}

// SDL lists a second output of a name it has seen (a twin, or one that came
// back) with a number; the name stays the same without it.
TEST(EngineDevices, StableNamesDropOnlyTheNumberSdlAdds) {
  const std::pair<const char*, const char*> cases[] = {
      {"sinkB (2)", "sinkB"},
      {"USB Headset (12)", "USB Headset"},
      {"sinkB", "sinkB"},
      {"Line (1)", "Line (1)"},    // SDL starts at 2: part of the name
      {"Line (02)", "Line (02)"},  // not a number SDL writes
      {"Mix (A)", "Mix (A)"},
      {"Mix(2)", "Mix(2)"},        // no space before it
      {"Out (2) (3)", "Out (2)"},  // one number, the last
      {"()", "()"},
      {"青岚音效-效果 (3)", "青岚音效-效果"},
  };
  for (const auto& [listed, stable] : cases) EXPECT_EQ(stable_name(listed), stable) << listed;
}

TEST_F(EngineCore, BytesWithoutAudioGiveNoStream) {
  std::mt19937 random(7);
  std::vector<std::vector<unsigned char>> inputs;
  for (int i = 0; i < 20; ++i) {
    std::vector<unsigned char> noise(1 + random() % 20000);
    for (auto& byte : noise) byte = static_cast<unsigned char>(random());
    inputs.push_back(noise);
  }
  inputs.push_back(std::vector<unsigned char>(4096, 0));
  // Less than two frames: nothing confirms that a frame header is real.
  for (std::size_t cut : {3u, 200u, 600u}) {
    inputs.push_back(std::vector<unsigned char>(tone.begin(), tone.begin() + cut));
  }
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    EXPECT_EQ(create(input), 0u);
  }
  const unsigned char byte = 0;
  EXPECT_EQ(engine.create_stream(1, &byte, 0, 0, 0), 0u) << "empty";
  EXPECT_EQ(engine.create_stream(1, nullptr, 0, 100, 0), 0u);
  EXPECT_EQ(engine.create_stream(0, tone.data(), 0, tone.size(), 0), 0u) << "not from memory";
}

TEST_F(EngineCore, TruncatedClipPlaysWhatItHoldsAndEnds) {
  const std::vector<unsigned char> head(tone.begin(), tone.begin() + 2000);  // ~4 frames
  const uint32_t h = create(head);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(engine.play(h, 1), 1);
  const auto out = pull(20);
  EXPECT_FALSE(silent(out));
  EXPECT_FALSE(engine.is_playing(h));
  for (float s : out) ASSERT_LE(std::fabs(s), 1.0f);
}

TEST_F(EngineCore, OffsetSelectsTheBytesOfTheClip) {
  std::vector<unsigned char> padded(1000 + tone.size(), 0xAB);
  std::copy(tone.begin(), tone.end(), padded.begin() + 1000);
  const uint32_t plain = create(tone);
  ASSERT_EQ(engine.play(plain, 1), 1);
  const auto expected = pull(kWholeClip);
  ASSERT_EQ(engine.free_stream(plain), 1);
  const uint32_t h = engine.create_stream(1, padded.data(), 1000, tone.size(), 0);
  ASSERT_NE(h, 0u);
  ASSERT_EQ(engine.play(h, 1), 1);
  EXPECT_EQ(pull(kWholeClip), expected);
}

// --- Exact lengths ----------------------------------------------------------

struct LengthCase {
  std::string name;
  long rate = 0;
  long tone_samples = 0;
  bool info = false;
};

std::vector<LengthCase> length_cases() {
  std::vector<LengthCase> cases;
  std::ifstream in(std::string(SB_ENGINE_FIXTURE_DIR) + "/lengths.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    LengthCase c;
    fields >> c.name >> c.rate >> c.tone_samples;
    c.info = c.name.find("_info") != std::string::npos;
    cases.push_back(c);
  }
  return cases;
}

// Samples per channel that plain libmpg123, gapless, decodes from the bytes.
long decoded_samples(const std::vector<unsigned char>& bytes) {
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0);
  mpg123_open_feed(mh);
  mpg123_feed(mh, bytes.data(), bytes.size());
  std::vector<unsigned char> buffer(1 << 16);
  long rate = 0;
  int channels = 1;
  int encoding = 0;
  std::size_t total = 0;
  for (;;) {
    size_t got = 0;
    const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &got);
    total += got;
    if (rc == MPG123_NEW_FORMAT) mpg123_getformat(mh, &rate, &channels, &encoding);
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(mh);
  return static_cast<long>(total / sizeof(float) / static_cast<std::size_t>(channels));
}

// Every MPEG rate, with and without the Info header: the stream gives out
// exactly as many frames as its decoded audio makes at the output rate,
// nothing cut at the end and nothing added. Pulled one frame at a time, so
// the count is exact rather than rounded up to a block.
TEST(EngineLengths, OutputLastsExactlyAsLongAsTheDecodedAudio) {
  const auto cases = length_cases();
  ASSERT_EQ(cases.size(), 18u) << "lengths.txt missing or incomplete";
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = fixture_bytes(c.name);
    const long decoded = decoded_samples(bytes);
    // With the header the decoder trims the encoder's delay and padding and
    // gives back the tone exactly; without it, whole frames are all it has.
    if (c.info) {
      EXPECT_EQ(decoded, c.tone_samples);
    } else {
      EXPECT_GT(decoded, c.tone_samples);
    }

    for (int out_rate : {44100, 48000}) {
      SCOPED_TRACE(out_rate);
      ManualBackend backend;
      Engine engine{backend};
      ASSERT_EQ(engine.init(-1, static_cast<uint32_t>(out_rate)), 1);
      const uint32_t h = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
      ASSERT_NE(h, 0u);
      ASSERT_EQ(engine.play(h, 1), 1);
      long frames = 0;
      float frame[2];
      while (frames < 10 * out_rate) {
        engine.render(frame, 1);
        if (!engine.is_playing(h)) break;
        ++frames;
      }
      // The frame pulled when the stream noticed its end carried nothing.
      EXPECT_EQ(frame[0], 0.0f);
      const double expected = static_cast<double>(decoded) * out_rate / static_cast<double>(c.rate);
      EXPECT_NEAR(static_cast<double>(frames), expected, 1.0);
    }
  }
}

class CountingRenderer final : public Renderer {
 public:
  bool render(float* out, int frames) noexcept override {
    out[0] = 0.0f;
    out[2 * frames - 1] = 0.0f;
    blocks.fetch_add(1);
    last_frames.store(frames);
    return busy.load();
  }
  std::atomic<bool> busy{true};
  std::atomic<int> blocks{0};
  std::atomic<int> last_frames{0};
};

TEST(NullOutput, PullsBlocksUntilDestroyed) {
  CountingRenderer renderer;
  auto output = start_null_output(44100, renderer);
  ASSERT_TRUE(engine_test::wait_for([&] { return renderer.blocks.load() >= 3; }));
  EXPECT_EQ(renderer.last_frames.load(), kOutputBlockFrames);
  output.reset();
  const int after = renderer.blocks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(renderer.blocks.load(), after);
}

TEST(NullOutput, RestsWhileNothingPlaysUntilWoken) {
  CountingRenderer renderer;
  renderer.busy = false;
  auto output = start_null_output(44100, renderer);
  ASSERT_TRUE(engine_test::wait_for([&] { return renderer.blocks.load() >= 1; }));
  // Resting: no more blocks over what would be several periods.
  const int resting = renderer.blocks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(renderer.blocks.load(), resting);

  renderer.busy = true;
  output->wake();
  EXPECT_TRUE(engine_test::wait_for([&] { return renderer.blocks.load() >= resting + 3; }));
}

}  // namespace
}  // namespace sb::engine
