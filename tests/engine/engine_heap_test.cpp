// The engine and the heap: the mixer never touches it, whatever a clip holds,
// and a call whose allocation fails leaves the engine whole. The heap calls
// are watched by heap_watch.cpp, linked into this test alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_test_support.h"
#include "heap_watch.h"
#include "manual_backend.h"

namespace sb::engine {
namespace {

using engine_test::fixture_bytes;
using engine_test::ManualBackend;

constexpr int kBlock = 512;
constexpr int kRate = 44100;

std::vector<unsigned char> joined(std::initializer_list<const char*> names) {
  std::vector<unsigned char> bytes;
  for (const char* name : names) {
    const auto part = fixture_bytes(name);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

struct Clip {
  const char* label;
  std::vector<unsigned char> bytes;
};

// Clips of every shape the mixer meets, the last two made as people make
// them by hand: two files joined end to end.
std::vector<Clip> clips() {
  return {
      {"mono", fixture_bytes("mpeg1_44100_mono_cbr.mp3")},
      {"stereo", fixture_bytes("mpeg1_44100_stereo_cbr_info.mp3")},
      {"resampled", fixture_bytes("mpeg2_22050_mono_cbr_info.mp3")},
      {"channel splice", joined({"mpeg1_44100_mono_cbr.mp3", "mpeg1_44100_joint_cbr_noinfo.mp3"})},
      {"rate splice", joined({"mpeg1_44100_mono_cbr.mp3", "mpeg2_24000_mono_cbr.mp3"})},
      {"resampled channel splice",
       joined({"mpeg2_22050_mono_cbr_info.mp3", "mpeg2_22050_joint_vbr_xing.mp3"})},
  };
}

// Pulls mixed blocks and keeps them; counts the heap calls made inside
// the render calls only.
class Mixer {
 public:
  explicit Mixer(Engine& engine) : engine_(engine) {}

  void pull(int blocks) {
    std::vector<float> block(2 * kBlock);
    for (int b = 0; b < blocks; ++b) {
      engine_test::heap::start_counting();
      engine_.render(block.data(), kBlock);
      heap_calls += engine_test::heap::stop_counting();
      out.insert(out.end(), block.begin(), block.end());
    }
  }
  // Until the stream has ended (and a few seconds at most).
  void pull_to_end(uint32_t handle) {
    for (int b = 0; b < 10 * kRate / kBlock && engine_.is_playing(handle); ++b) pull(1);
  }

  std::size_t heap_calls = 0;
  std::vector<float> out;

 private:
  Engine& engine_;
};

TEST(EngineHeap, MixingNeverTouchesTheHeap) {
  if (!engine_test::heap::sees_c_heap()) {
    // Only the C++ heap is seen here (Windows): still worth checking.
    std::cout << "note: only operator new and delete are watched on this platform\n";
  }
  enum class Way { first_play, restart, resume };
  for (const Clip& clip : clips()) {
    for (Way way : {Way::first_play, Way::restart, Way::resume}) {
      SCOPED_TRACE(std::string(clip.label) + (way == Way::first_play ? ", first play"
                                              : way == Way::restart  ? ", restart"
                                                                     : ", resume"));
      ManualBackend backend;
      Engine engine{backend};
      ASSERT_EQ(engine.init(-1, kRate), 1);
      const uint32_t h = engine.create_stream(1, clip.bytes.data(), 0, clip.bytes.size(), 0);
      ASSERT_NE(h, 0u);
      Mixer mixer(engine);
      ASSERT_EQ(engine.play(h, 1), 1);
      switch (way) {
        case Way::first_play: mixer.pull_to_end(h); break;
        case Way::restart:
          // Once with a new voice made for it, once with that voice rewound.
          mixer.pull(10);
          ASSERT_EQ(engine.play(h, 1), 1);
          mixer.pull_to_end(h);
          ASSERT_EQ(engine.play(h, 1), 1);
          mixer.pull_to_end(h);
          break;
        case Way::resume:
          mixer.pull(5);
          ASSERT_EQ(engine.stop(h), 1);
          mixer.pull(2);
          ASSERT_EQ(engine.play(h, 0), 1);
          mixer.pull_to_end(h);
          break;
      }
      EXPECT_FALSE(engine.is_playing(h)) << "did not end";
      EXPECT_EQ(mixer.heap_calls, 0u);
    }
  }
}

// A clip whose channel count changes midway plays through, the mono part on
// both sides; one whose rate changes midway ends where it changes.
TEST(EngineHeap, JoinedClipsPlayThroughAChannelChangeAndEndAtARateChange) {
  const auto all = clips();
  ManualBackend backend;
  Engine engine{backend};
  ASSERT_EQ(engine.init(-1, kRate), 1);
  auto play_whole = [&](const std::vector<unsigned char>& bytes) {
    const uint32_t h = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
    EXPECT_NE(h, 0u);
    Mixer mixer(engine);
    EXPECT_EQ(engine.play(h, 1), 1);
    mixer.pull_to_end(h);
    EXPECT_FALSE(engine.is_playing(h));
    return engine_test::Stereo{mixer.out};
  };
  const auto first = play_whole(all[0].bytes);  // 880 Hz mono, 0.4 s

  const auto channels = play_whole(all[3].bytes);  // then 550 Hz left, 770 Hz right, 0.5 s
  const auto second = engine_test::loud_span(channels, 0, 0.05f, first.frames() + kRate / 20);
  ASSERT_TRUE(second.found);
  EXPECT_NEAR(engine_test::pitch_hz(channels, 0, second, kRate), 550, 10);
  EXPECT_NEAR(engine_test::pitch_hz(channels, 1, second, kRate), 770, 10);
  auto opening = engine_test::loud_span(channels, 1);
  opening.last = first.frames() - kRate / 20;
  EXPECT_NEAR(engine_test::pitch_hz(channels, 1, opening, kRate), 880, 10) << "mono on the right";
  EXPECT_GT(channels.frames(), first.frames() + kRate * 2 / 5);

  // The first part exactly as alone, then nothing.
  const auto rates = play_whole(all[4].bytes);
  ASSERT_EQ(rates.frames(), first.frames());
  EXPECT_EQ(rates.samples, first.samples);
}

// --- Out of memory -------------------------------------------------------------

enum class Call { create, free_stream, free };

const char* name(Call call) {
  switch (call) {
    case Call::create: return "create";
    case Call::free_stream: return "free stream";
    case Call::free: return "free";
  }
  return "";
}

// For each allocation the call makes, a run in which that one fails; then
// the mixer runs over what is left (AddressSanitizer sees any read of a freed
// stream) and every handle either plays or fails.
TEST(EngineOutOfMemory, AFailedAllocationLeavesEveryHandlePlayableOrGone) {
  const auto tone = fixture_bytes("mpeg1_44100_mono_cbr.mp3");
  const auto other = fixture_bytes("mpeg2_16000_stereo_cbr.mp3");
  for (Call call : {Call::create, Call::free_stream, Call::free}) {
    bool reached = true;
    std::size_t n = 1;
    for (; reached && n < 100000; ++n) {
      SCOPED_TRACE(std::string(name(call)) + ", allocation " + std::to_string(n) + " fails");
      ManualBackend backend;
      Engine engine{backend};
      ASSERT_EQ(engine.init(-1, kRate), 1);
      const uint32_t a = engine.create_stream(1, tone.data(), 0, tone.size(), 0);
      const uint32_t b = engine.create_stream(1, other.data(), 0, other.size(), 0);
      ASSERT_NE(a, 0u);
      ASSERT_NE(b, 0u);
      ASSERT_EQ(engine.play(a, 1), 1);
      ASSERT_EQ(engine.play(b, 1), 1);
      Mixer mixer(engine);
      mixer.pull(1);

      uint32_t result = 0;
      engine_test::heap::fail_allocation(n);
      try {
        switch (call) {
          case Call::create:
            result = engine.create_stream(1, tone.data(), 0, tone.size(), 0);
            break;
          case Call::free_stream: result = static_cast<uint32_t>(engine.free_stream(a)); break;
          case Call::free: result = static_cast<uint32_t>(engine.free()); break;
        }
      } catch (const std::bad_alloc&) {
        result = 0;  // the exported functions turn this into a 0 result
      }
      reached = engine_test::heap::stop_failing();
      mixer.pull(2);

      // Which handles must still play, and which must be gone.
      std::vector<uint32_t> live;
      std::vector<uint32_t> gone;
      switch (call) {
        case Call::create:
          live = {a, b};
          if (result != 0) live.push_back(result);
          break;
        case Call::free_stream:
          live = {b};
          (result != 0 ? gone : live).push_back(a);
          break;
        case Call::free: (result != 0 ? gone : live) = {a, b}; break;
      }
      for (uint32_t h : gone) EXPECT_EQ(engine.play(h, 1), 0) << h;
      for (uint32_t h : live) {
        SCOPED_TRACE(h);
        for (uint32_t s : live) engine.stop(s);
        ASSERT_EQ(engine.play(h, 1), 1);
        Mixer alone(engine);
        alone.pull(10);  // past the decoder's delay
        float peak = 0;
        for (float s : alone.out) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.01f) << "plays but is not heard";
      }
      if (HasFailure()) return;
    }
    EXPECT_FALSE(reached) << name(call) << " kept allocating";
  }
}

}  // namespace
}  // namespace sb::engine
