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

// How often an open device is checked for rest.
constexpr auto kRestCheck = std::chrono::milliseconds(250);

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

SDL_AudioDeviceID open_device(const char* name, int rate, int block_frames, Feed& feed) {
  feed.last_pull_ns = 0;  // SDL's audio thread of this opening has not run yet
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(block_frames);
  want.callback = pull;
  want.userdata = &feed;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to the device's own format if needed,
  // so the mixer always sees float stereo at `rate`.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (id != 0) SDL_PauseAudioDevice(id, 0);
  return id;
}

// An SDL device that closes itself while nothing plays and opens again when
// woken. A keeper thread does both, and owns the device while it runs.
// Opening and closing can take a second or more (a suspended sink, a
// Bluetooth output, a sound server restarting), so the keeper does them with
// its lock released: wake() only ever waits for a few instructions, and so
// neither the mixer nor any caller of the engine waits for the sound system.
class SdlOutput final : public Output {
 public:
  SdlOutput(std::string name, int rate, Renderer& renderer, SdlDeviceHooks hooks)
      : name_(std::move(name)),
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
    if (id_ != 0) SDL_CloseAudioDevice(id_);
  }

  // Opens the device now, so that a failure shows in the caller's result.
  bool start() {
    id_ = open_device(name_.empty() ? nullptr : name_.c_str(), rate_, block_, feed_);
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
        if (hooks_.before_reopen) hooks_.before_reopen();
        // A device that fell behind while open opens with a larger block.
        const bool behind = feed_.fell_behind.exchange(false, std::memory_order_relaxed);
        if (fixed_block_ == 0) block_ = next_block_frames(block_, behind);
        // A device that fails to open again (unplugged) stays closed until
        // the next wake: nothing is heard, as when it fails while open.
        id_ = open_device(name_.empty() ? nullptr : name_.c_str(), rate_, block_, feed_);
        lock.lock();
        quiet_since = clock::now();
        continue;
      }
      changed_.wait_for(lock, kRestCheck, [this] { return stopping_; });
      if (stopping_) break;
      const uint64_t busy = feed_.last_busy.load(std::memory_order_relaxed);
      if (woken_ || busy != seen_busy) {
        woken_ = false;  // something played or started since the last check
        seen_busy = busy;
        quiet_since = clock::now();
      } else if (clock::now() - quiet_since >= rest_) {
        lock.unlock();
        if (hooks_.before_rest) hooks_.before_rest();
        SDL_CloseAudioDevice(id_);
        id_ = 0;
        // A wake() meanwhile left woken_ set: the next turn opens again.
        lock.lock();
      }
    }
  }

  std::string name_;  // empty: the system's default output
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
  SDL_AudioDeviceID id_ = 0;  // 0 while closed; only the keeper's once it runs
  std::thread keeper_;
};

class SdlBackend final : public DeviceBackend {
 public:
  explicit SdlBackend(SdlDeviceHooks hooks) : hooks_(std::move(hooks)) {}

  std::optional<std::vector<std::string>> list_outputs() override {
    if (!audio_started()) return std::nullopt;
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      names.emplace_back(name != nullptr ? name : "");
    }
    return names;
  }

  std::unique_ptr<Output> open(const OutputChoice& choice, int rate, Renderer& renderer) override {
    if (choice.kind == OutputChoice::Kind::null) return start_null_output(rate, renderer);
    if (!audio_started()) return nullptr;
    std::string name;
    if (choice.kind == OutputChoice::Kind::named) {
      const auto sdl_name = find_named(choice);
      if (!sdl_name) return nullptr;
      name = *sdl_name;
    }
    auto output = std::make_unique<SdlOutput>(name, rate, renderer, hooks_);
    if (!output->start()) return nullptr;
    return output;
  }

 private:
  // SDL opens by name, and gives twins distinct names in its listing ("USB
  // Headset (2)"): the name it lists at the chosen place opens that very
  // device.
  std::optional<std::string> find_named(const OutputChoice& choice) {
    auto listing = list_outputs();
    if (!listing) return std::nullopt;
    const auto index = find_output(*listing, choice);
    if (!index) return std::nullopt;
    return (*listing)[*index];
  }

  static bool audio_started() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    // Starting audio starts SDL's event layer, which would catch SIGINT and
    // SIGTERM and turn them into events nobody reads: the host program could
    // no longer be ended by a signal. A value set by the user still wins.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }

  SdlDeviceHooks hooks_;
};

}  // namespace

std::unique_ptr<DeviceBackend> make_sdl_backend(SdlDeviceHooks hooks) {
  return std::make_unique<SdlBackend>(std::move(hooks));
}

}  // namespace sb::engine
