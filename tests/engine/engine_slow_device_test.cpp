// Calls made while the sound system is slow to open or close the device (a
// suspended sink, a Bluetooth output, a sound server restarting) still
// return at once, also while another thread is playing: the device thread
// does that work holding no lock that a call takes. SDL's dummy driver, made
// slow by holding the device thread in the backend's hooks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "engine_test_support.h"
#include "sdl_backend.h"

namespace sb::engine {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the device thread inside an open or a close until let go; the first
// time only. At most 3 s, so that an engine that waits for the device fails
// the test instead of hanging it.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    if (let_go_) return;
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, 3s, [this] { return let_go_; });
  }
  bool wait_entered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [this] { return entered_; });
  }
  void let_go() {
    {
      std::lock_guard lock(mutex_);
      let_go_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool let_go_ = false;
};

enum class Slow { open, close };
enum class Call { play_other, set_volume, stop, create, free_stream };

std::string describe(Slow slow, Call call) {
  const char* calls[] = {"play another stream", "set volume", "stop", "create", "free stream"};
  return std::string(slow == Slow::open ? "slow open, " : "slow close, ") +
         calls[static_cast<int>(call)];
}

TEST(EngineSlowDevice, CallsReturnWhileTheDeviceOpensOrCloses) {
  engine_test::set_env("SDL_AUDIODRIVER", "dummy");
  engine_test::set_env("SB_ENGINE_REST_MS", "0");  // rest at the first quiet check
  const auto tone = engine_test::fixture_bytes("mpeg1_44100_mono_cbr.mp3");
  for (Slow slow : {Slow::open, Slow::close}) {
    for (Call call :
         {Call::play_other, Call::set_volume, Call::stop, Call::create, Call::free_stream}) {
      SCOPED_TRACE(describe(slow, call));
      Gate gate;
      std::atomic<bool> rested{false};
      SdlDeviceHooks hooks;
      hooks.before_reopen = [&gate, slow] {
        if (slow == Slow::open) gate.pass();
      };
      hooks.before_rest = [&gate, &rested, slow] {
        rested.store(true);
        if (slow == Slow::close) gate.pass();
      };
      auto backend = make_sdl_backend(hooks);
      Engine engine{*backend};
      ASSERT_EQ(engine.init(-1, 44100), 1);
      auto create = [&] { return engine.create_stream(1, tone.data(), 0, tone.size(), 0); };
      const uint32_t a = create();
      const uint32_t b = create();
      const uint32_t c = create();
      ASSERT_NE(a, 0u);
      ASSERT_NE(b, 0u);
      ASSERT_NE(c, 0u);
      // Nothing plays: the device goes to rest at its first quiet check. To
      // be slow to open it has to rest first and then be woken.
      if (slow == Slow::open) {
        ASSERT_TRUE(engine_test::wait_for([&] { return rested.load(); }));
        ASSERT_EQ(engine.play(a, 1), 1);
      }
      ASSERT_TRUE(gate.wait_entered()) << "the device thread never opened or closed";

      // Another thread plays meanwhile, as a hotkey does; the call under
      // test comes while that play would be waiting, if it waits.
      std::atomic<bool> played{false};
      Clock::duration player_took{};
      std::thread player([&] {
        const auto t0 = Clock::now();
        EXPECT_EQ(engine.play(b, 1), 1);
        player_took = Clock::now() - t0;
        played.store(true);
      });
      (void)engine_test::wait_for([&] { return played.load(); }, 100ms);

      const auto t0 = Clock::now();
      switch (call) {
        case Call::play_other: EXPECT_EQ(engine.play(c, 1), 1); break;
        case Call::set_volume:
          EXPECT_EQ(engine.set_attribute(a, SB_ENGINE_ATTRIB_VOLUME, 0.5f), 1);
          break;
        case Call::stop: EXPECT_EQ(engine.stop(a), 1); break;
        case Call::create: EXPECT_NE(create(), 0u); break;
        case Call::free_stream: EXPECT_EQ(engine.free_stream(a), 1); break;
      }
      const auto took = Clock::now() - t0;
      gate.let_go();
      player.join();
      EXPECT_LT(took, 50ms) << std::chrono::duration<double, std::milli>(took).count() << " ms";
      EXPECT_LT(player_took, 50ms)
          << "play on another thread: "
          << std::chrono::duration<double, std::milli>(player_took).count() << " ms";
      EXPECT_EQ(engine.free(), 1);
    }
  }
}

}  // namespace
}  // namespace sb::engine
