#include "sdl_backend.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "block_size.h"
#include "null_output.h"
#include "sdl_driver.h"

namespace sb::engine {
namespace {

// How long the device stays open after the last sound: presses in quick
// succession never pay for reopening, and a board at rest has no audio
// thread running at all (SDL's keeps feeding silence even when paused).
// SB_ENGINE_REST_MS overrides it, as SDL's hints do (tests that read a disk
// driver's file need a device that does not reopen, and so restart, it).
constexpr auto kRestAfter = std::chrono::seconds(2);

std::chrono::milliseconds rest_after() {
  const char* text = std::getenv("SB_ENGINE_REST_MS");
  if (text == nullptr || *text == '\0') return kRestAfter;
  char* end = nullptr;
  const long long ms = std::strtoll(text, &end, 10);
  if (*end != '\0' || ms < 0) return kRestAfter;
  return std::chrono::milliseconds(ms);
}
// A fixed block size from SB_ENGINE_BLOCK_FRAMES (64 to 4096), for benches
// that weigh latency against dropouts; 0 when unset: the device adapts.
int fixed_block_frames() {
  const char* text = std::getenv("SB_ENGINE_BLOCK_FRAMES");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long frames = std::strtol(text, &end, 10);
  if (*end != '\0' || frames < 64 || frames > 4096) return 0;
  return static_cast<int>(frames);
}

// How often an open device is checked for rest, for being lost and, while
// the default output stands in for a named one, for that one's return. A
// play checks at once.
constexpr auto kCheck = std::chrono::milliseconds(100);

// The device on SDL's audio thread: pulls from the renderer, counts the
// blocks that carried anything and notes when a pull came too late.
struct Feed {
  Renderer* renderer = nullptr;
  int rate = 0;
  std::atomic<uint64_t> last_busy{0};
  std::atomic<bool> fell_behind{false};
  std::int64_t last_pull_ns = 0;  // SDL's audio thread only; 0 until its first pull
};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SDLCALL pull(void* userdata, Uint8* stream, int length) {
  auto* feed = static_cast<Feed*>(userdata);
  const int frames = length / static_cast<int>(2 * sizeof(float));
  const std::int64_t now = now_ns();
  if (feed->last_pull_ns != 0 && fell_behind(now - feed->last_pull_ns, frames, feed->rate))
    feed->fell_behind.store(true, std::memory_order_relaxed);
  feed->last_pull_ns = now;
  if (feed->renderer->render(reinterpret_cast<float*>(stream), frames)) {
    feed->last_busy.fetch_add(1, std::memory_order_relaxed);
  }
}

// How long a renewal of the driver may hold up the keeper, and a fresh
// listing (which an API call waits for): a stalled sound server holds the
// renewal, not the caller.
constexpr auto kKeeperPatience = std::chrono::seconds(2);
constexpr auto kListingPatience = std::chrono::milliseconds(250);

// An SDL device that closes itself while nothing plays and opens again when
// woken, and that is closed at once when it stops reaching its output (the
// output unplugged, the sound server gone) and opened again at the next
// play. A named output that is not listed when the device opens is stood in
// for by the system's default output until it is listed again. A keeper
// thread does all of it, and owns the device while it runs.
// Opening and closing can take a second or more (a suspended sink, a
// Bluetooth output, a sound server restarting), so the keeper does them with
// its lock released: wake() only ever waits for a few instructions, and so
// neither the mixer nor any caller of the engine waits for the sound system.
class SdlOutput final : public Output {
 public:
  SdlOutput(AudioDriver& driver, OutputChoice choice, int rate, Renderer& renderer,
            SdlDeviceHooks hooks)
      : driver_(driver),
        choice_(std::move(choice)),
        rate_(rate),
        rest_(rest_after()),
        fixed_block_(fixed_block_frames()),
        block_(fixed_block_ != 0 ? fixed_block_ : kFirstBlockFrames),
        hooks_(std::move(hooks)) {
    feed_.renderer = &renderer;
    feed_.rate = rate;
  }
  ~SdlOutput() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (keeper_.joinable()) keeper_.join();
    // Closing joins SDL's audio thread, so the Renderer is never called after.
    if (id_ != 0) driver_.close(id_);
  }

  // Opens the device now, so that a failure shows in the caller's result: a
  // named output must be there.
  bool start() {
    const auto name = where();
    if (!name) return false;
    id_ = open_device(name);
    if (id_ == 0) return false;
    keeper_ = std::thread([this] { keep(); });
    return true;
  }

  void wake() noexcept override {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    changed_.notify_all();
  }

 private:
  // The name SDL opens the choice by now: empty for the default output,
  // nullopt for a named output that is not listed.
  std::optional<std::string> where() {
    if (choice_.kind != OutputChoice::Kind::named) return std::string();
    const auto listed = driver_.outputs();
    if (!listed) return std::nullopt;
    std::vector<std::string> stable;
    for (const std::string& name : *listed) stable.push_back(stable_name(name));
    const auto index = find_output(stable, choice_);
    if (!index) return std::nullopt;
    return (*listed)[*index];
  }

  // Opens `name` from where(); nullopt opens the default output in the
  // named output's stead.
  SDL_AudioDeviceID open_device(const std::optional<std::string>& name) {
    standing_in_ = !name.has_value();
    feed_.last_pull_ns = 0;  // SDL's audio thread of this opening has not run yet
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(block_);
    want.callback = pull;
    want.userdata = &feed_;
    const bool named = name && !name->empty();
    const SDL_AudioDeviceID id = driver_.open(named ? name->c_str() : nullptr, want);
    if (id != 0 && named) refused_.clear();
    return id;
  }

  // The keeper's; lock released, no device open.
  void reopen() {
    if (hooks_.before_reopen) hooks_.before_reopen();
    // A device that fell behind while open opens with a larger block.
    const bool behind = feed_.fell_behind.exchange(false, std::memory_order_relaxed);
    if (fixed_block_ == 0) block_ = next_block_frames(block_, behind);
    // The sound server may have restarted while the device rested, and a
    // stale listing would open whatever output now has the old one's place.
    if (choice_.kind == OutputChoice::Kind::named) driver_.renew(kKeeperPatience);
    const auto name = where();
    id_ = open_device(name);
    // A named output that is listed but fails to open: the default output
    // stands in until the listing names it anew.
    if (id_ == 0 && name && !name->empty()) {
      refused_ = *name;
      id_ = open_device(std::nullopt);
    }
    // A device that fails to open at all (no sound server) stays closed
    // until the next wake: nothing is heard, as when it fails while open.
  }

  void close_device() {
    driver_.close(id_);
    id_ = 0;
    // Pulls of a lost device come at SDL's pace, not the output's.
    feed_.fell_behind.store(false, std::memory_order_relaxed);
  }

  void keep() {
    using clock = std::chrono::steady_clock;
    auto quiet_since = clock::now();
    uint64_t seen_busy = feed_.last_busy.load(std::memory_order_relaxed);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (id_ == 0) {
        changed_.wait(lock, [this] { return stopping_ || woken_; });
        if (stopping_) break;
        woken_ = false;
        lock.unlock();
        reopen();
        lock.lock();
        quiet_since = clock::now();
        continue;
      }
      changed_.wait_for(lock, kCheck, [this] { return stopping_ || woken_; });
      if (stopping_) break;
      const bool woken = std::exchange(woken_, false);
      lock.unlock();
      if (driver_.lost(id_)) {
        // Closed now rather than after a rest that a host pressing on would
        // never leave it. Opened again at once while something plays (SDL
        // went on pulling it into the void), else by the next play.
        const bool playing = woken || feed_.last_busy.load(std::memory_order_relaxed) != seen_busy;
        close_device();
        driver_.renew(kKeeperPatience);
        lock.lock();
        if (playing) woken_ = true;
        continue;
      }
      if (standing_in_) {
        const auto name = where();
        if (name && *name != refused_) {
          // The named output is listed again: back to it.
          close_device();
          id_ = open_device(name);
          if (id_ == 0) {
            refused_ = *name;
            id_ = open_device(std::nullopt);
          }
        }
      }
      const uint64_t busy = feed_.last_busy.load(std::memory_order_relaxed);
      if (woken || busy != seen_busy) {
        seen_busy = busy;  // something played or started since the last check
        quiet_since = clock::now();
      } else if (id_ != 0 && clock::now() - quiet_since >= rest_) {
        if (hooks_.before_rest) hooks_.before_rest();
        close_device();
      }
      // A wake() meanwhile left woken_ set: the next turn opens again.
      lock.lock();
    }
  }

  AudioDriver& driver_;
  OutputChoice choice_;
  int rate_;
  std::chrono::milliseconds rest_;
  int fixed_block_;  // 0: the block adapts
  int block_;        // frames per block of the next opening; the keeper's once it runs
  SdlDeviceHooks hooks_;
  Feed feed_;
  std::mutex mutex_;  // guards stopping_ and woken_; never held across SDL calls
  std::condition_variable changed_;
  bool stopping_ = false;
  bool woken_ = false;
  // The keeper's once it runs:
  SDL_AudioDeviceID id_ = 0;  // 0 while closed
  bool standing_in_ = false;  // the default output plays for a named one not listed
  std::string refused_;       // the last listed name of the named output that failed to open
  std::thread keeper_;
};

class SdlBackend final : public DeviceBackend {
 public:
  SdlBackend(AudioDriver& driver, SdlDeviceHooks hooks)
      : driver_(driver), hooks_(std::move(hooks)) {}

  std::optional<std::vector<std::string>> list_outputs() override {
    // After a sound server restart while nothing was open, SDL's listing
    // would still be the old server's. A renewal is a new connection to the
    // server, and the board lists every second, so a listing renews at most
    // every kListingRenewal: outputs that come and go without a restart are
    // in SDL's listing anyway, and a play renews before it opens a named
    // output.
    const std::int64_t now = now_ns();
    std::int64_t last = last_renewal_ns_.load(std::memory_order_relaxed);
    if (last == 0 || now - last >= kListingRenewal.count()) {
      if (last_renewal_ns_.compare_exchange_strong(last, now, std::memory_order_relaxed))
        driver_.renew(kListingPatience);
    }
    auto listed = driver_.outputs();
    if (!listed) return std::nullopt;
    for (std::string& name : *listed) name = stable_name(name);
    return listed;
  }

  std::unique_ptr<Output> open(const OutputChoice& choice, int rate, Renderer& renderer) override {
    if (choice.kind == OutputChoice::Kind::null) return start_null_output(rate, renderer);
    auto output = std::make_unique<SdlOutput>(driver_, choice, rate, renderer, hooks_);
    if (!output->start()) return nullptr;
    return output;
  }

 private:
  static constexpr std::chrono::nanoseconds kListingRenewal = std::chrono::seconds(10);

  AudioDriver& driver_;
  SdlDeviceHooks hooks_;
  std::atomic<std::int64_t> last_renewal_ns_{0};  // 0: none yet
};

}  // namespace

std::unique_ptr<DeviceBackend> make_sdl_backend(SdlDeviceHooks hooks) {
  return make_sdl_backend(sdl_audio_driver(), std::move(hooks));
}

std::unique_ptr<DeviceBackend> make_sdl_backend(AudioDriver& driver, SdlDeviceHooks hooks) {
  return std::make_unique<SdlBackend>(driver, std::move(hooks));
}

}  // namespace sb::engine
