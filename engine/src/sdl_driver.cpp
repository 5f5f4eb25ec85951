#include "sdl_driver.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace sb::engine {
namespace {

class SdlAudioDriver final : public AudioDriver {
 public:
  std::optional<std::vector<std::string>> outputs() override {
    // While a renewal runs, SDL's listing is being made again: answer with
    // the one before rather than wait for the sound server.
    if (!up_.load()) {
      std::unique_lock lock(mutex_, std::try_to_lock);
      if (!lock) return last_listing();
      if (!start_locked()) return std::nullopt;
    }
    std::shared_lock lock(mutex_, std::try_to_lock);
    if (!lock) return last_listing();
    if (!up_.load()) return std::nullopt;
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      names.emplace_back(name != nullptr ? name : "");
    }
    std::lock_guard cache(cache_mutex_);
    last_listing_ = names;
    return names;
  }

  SDL_AudioDeviceID open(const char* name, const SDL_AudioSpec& want) override {
    if (!up_.load()) {
      std::unique_lock lock(mutex_);
      if (!start_locked()) return 0;
    }
    std::shared_lock lock(mutex_);
    if (!up_.load()) return 0;
    SDL_AudioSpec asked = want;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the device's own format if needed,
    // so the callback always sees what was asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &asked, &have, 0);
    if (id == 0) return 0;
    ++open_;
    SDL_PauseAudioDevice(id, 0);
    return id;
  }

  void close(SDL_AudioDeviceID id) override {
    std::shared_lock lock(mutex_);
    SDL_CloseAudioDevice(id);
    --open_;
  }

  bool lost(SDL_AudioDeviceID id) override {
    // An open device is stopped only when SDL found it disconnected: the
    // engine never pauses its devices.
    return SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED;
  }

  void renew(std::chrono::milliseconds patience) override {
    if (!renews_.load()) return;
    std::unique_lock lock(renew_mutex_);
    if (!renewer_running_) {
      // Lives as long as the process, like the driver.
      std::thread([this] { renew_when_asked(); }).detach();
      renewer_running_ = true;
    }
    const std::uint64_t ticket = ++asked_;
    renew_asked_.notify_all();
    renew_done_.wait_for(lock, patience, [&] { return done_ >= ticket; });
  }

 private:
  std::optional<std::vector<std::string>> last_listing() {
    std::lock_guard cache(cache_mutex_);
    return last_listing_;
  }

  // Under the exclusive lock.
  bool start_locked() {
    if (up_.load()) return true;
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) {
      // A renewal failed (no sound server then): try the same driver again.
      up_ = SDL_AudioInit(driver_.c_str()) == 0;
      return up_.load();
    }
    // Starting audio starts SDL's event layer, which would catch SIGINT and
    // SIGTERM and turn them into events nobody reads: the host program could
    // no longer be ended by a signal. A value set by the user still wins.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Nobody reads SDL's events: without this every renewal would queue one
    // per output for good.
    SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
    SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver != nullptr ? driver : "";
    // Renewals keep to the driver chosen now: with the sound server down,
    // SDL's own choice would fall to another one (ALSA) for good.
    renews_ = driver_ == "pulseaudio" || driver_ == "pipewire";
    up_ = true;
    return true;
  }

  void renew_when_asked() {
    std::unique_lock lock(renew_mutex_);
    for (;;) {
      renew_asked_.wait(lock, [this] { return asked_ > done_; });
      const std::uint64_t serving = asked_;
      lock.unlock();
      {
        std::unique_lock driver(mutex_);
        // SDL_AudioInit closes every open device: only when none is.
        if (open_ == 0 && SDL_WasInit(SDL_INIT_AUDIO) != 0) {
          up_ = SDL_AudioInit(driver_.c_str()) == 0;
        }
      }
      lock.lock();
      done_ = serving;
      renew_done_.notify_all();
    }
  }

  // Exclusive while the driver starts or renews (SDL_AudioInit may run on
  // no other thread beside any SDL audio call); shared by every other call.
  std::shared_mutex mutex_;
  std::atomic<bool> up_{false};
  std::atomic<bool> renews_{false};
  std::string driver_;        // the driver SDL chose at the first start; under mutex_
  std::atomic<int> open_{0};  // devices open; read under the exclusive lock
  std::mutex cache_mutex_;
  std::optional<std::vector<std::string>> last_listing_;

  std::mutex renew_mutex_;
  std::condition_variable renew_asked_;
  std::condition_variable renew_done_;
  bool renewer_running_ = false;
  std::uint64_t asked_ = 0;
  std::uint64_t done_ = 0;
};

}  // namespace

AudioDriver& sdl_audio_driver() {
  // Never destroyed: its renewing thread and SDL's own threads outlive any
  // owner the process could give it.
  static SdlAudioDriver* driver = new SdlAudioDriver;
  return *driver;
}

}  // namespace sb::engine
