// Many threads at once on the built library: creating, playing, stopping,
// freeing (also each other's streams) while another thread releases and
// re-opens the device. Nothing may crash, hang or be reported by the
// sanitizers, and afterwards every handle is dead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/engine_exports.h"
#include "engine_test_support.h"

namespace {

TEST(EngineConcurrency, ManyThreadsAtOnceKeepEveryRule) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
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
    for (int i = 0; i < 300; ++i) {
      const auto& clip = clips[random() % clips.size()];
      const uint32_t h = BASS_StreamCreateFile(1, clip.data(), 0, clip.size(), 0);
      if (h != 0) {
        mine.push_back(h);
        recent[random() % recent.size()].store(h);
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
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  for (auto& t : threads) t.join();
  stop.store(true);
  device.join();

  BASS_Free();
  ASSERT_FALSE(seen.empty());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a handle repeated";
  for (uint32_t h : seen) {
    ASSERT_EQ(BASS_ChannelPlay(h, 1), 0);
    ASSERT_EQ(BASS_StreamFree(h), 0);
  }
}

}  // namespace
