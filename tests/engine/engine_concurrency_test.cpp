// Many threads at once on the built library: creating, playing, stopping,
// freeing (also each other's streams) while another thread releases and
// re-opens the device. Nothing may crash, hang or be reported by the
// sanitizers, and afterwards every handle is dead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/engine_exports.h"
#include "engine_test_support.h"

namespace {

TEST(EngineConcurrency, ManyThreadsAtOnceKeepEveryRule) {
  sb::engine_test::set_env("SDL_AUDIODRIVER", "dummy");
  std::vector<std::vector<unsigned char>> clips;
  for (const char* name : {"mpeg1_44100_mono_cbr.mp3", "mpeg25_11025_mono_vbr_xing.mp3",
                           "mpeg2_16000_stereo_cbr.mp3"}) {
    clips.push_back(sb::engine_test::fixture_bytes(name));
  }
  ASSERT_NE(BASS_Init(-1, 44100, 0, nullptr, nullptr), 0);

  // Handles recently made by any thread, for the others to poke at.
  std::array<std::atomic<uint32_t>, 16> recent{};
  std::atomic<bool> stop{false};
  std::mutex seen_mutex;
  std::vector<uint32_t> seen;

  auto worker = [&](unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> mine;
    // Creations fail while the device is closed: go on until this thread has
    // made enough streams, within a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; (i < 300 || mine.size() < 40) && std::chrono::steady_clock::now() < deadline;
         ++i) {
      const auto& clip = clips[random() % clips.size()];
      const uint32_t h = BASS_StreamCreateFile(1, clip.data(), 0, clip.size(), 0);
      if (h != 0) {
        mine.push_back(h);
        recent[random() % recent.size()].store(h);
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));  // closed: don't spin
      }
      BASS_ChannelPlay(h, static_cast<int32_t>(random() % 2));
      BASS_ChannelSetAttribute(h, SB_ENGINE_ATTRIB_VOLUME, static_cast<float>(random() % 50) / 50);
      const uint32_t other = recent[random() % recent.size()].load();
      switch (random() % 4) {
        case 0: BASS_ChannelStop(other); break;
        case 1: BASS_StreamFree(other); break;
        case 2: BASS_ChannelPlay(other, 1); break;
        default: break;
      }
      if (random() % 3 == 0) {
        BASS_ChannelStop(h);
        BASS_StreamFree(h);
      }
    }
    std::lock_guard lock(seen_mutex);
    seen.insert(seen.end(), mine.begin(), mine.end());
  };

  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 6; ++t) threads.emplace_back(worker, t + 1);
  std::thread device([&] {
    std::mt19937 random(99);
    DeviceInfo info{};
    while (!stop.load()) {
      BASS_Free();
      BASS_GetDeviceInfo(static_cast<uint32_t>(1 + random() % 3), &info);
      BASS_Init(static_cast<int32_t>(random() % 2), 44100, 0, nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  for (auto& t : threads) t.join();
  stop.store(true);
  device.join();

  BASS_Free();
  ASSERT_GE(seen.size(), 6u * 40u) << "too few streams were made in time";
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a handle repeated";
  for (uint32_t h : seen) {
    ASSERT_EQ(BASS_ChannelPlay(h, 1), 0);
    ASSERT_EQ(BASS_StreamFree(h), 0);
  }
}

// The bytes of a freed stream may be released at once, even while the
// output is mixing: the sanitizer builds report any later read.
TEST(EngineConcurrency, FreedStreamNeverReadsItsBytesAgain) {
  sb::engine_test::set_env("SDL_AUDIODRIVER", "dummy");
  const auto clip = sb::engine_test::fixture_bytes("mpeg2_22050_mono_cbr_info.mp3");
  std::mt19937 random(5);
  for (int32_t device : {0, 1}) {
    ASSERT_NE(BASS_Init(device, 44100, 0, nullptr, nullptr), 0);
    for (int i = 0; i < 150; ++i) {
      auto bytes = std::make_unique<unsigned char[]>(clip.size());
      std::copy(clip.begin(), clip.end(), bytes.get());
      const uint32_t h = BASS_StreamCreateFile(1, bytes.get(), 0, clip.size(), 0);
      ASSERT_NE(h, 0u);
      ASSERT_NE(BASS_ChannelPlay(h, 1), 0);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      if (i % 2 == 0) {
        ASSERT_NE(BASS_StreamFree(h), 0);
        bytes.reset();
      } else {
        ASSERT_NE(BASS_Free(), 0);
        bytes.reset();
        ASSERT_NE(BASS_Init(device, 44100, 0, nullptr, nullptr), 0);
      }
    }
    ASSERT_NE(BASS_Free(), 0);
  }
}

}  // namespace
