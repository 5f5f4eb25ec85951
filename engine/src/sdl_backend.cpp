#include "sdl_backend.h"

#include <SDL.h>

#include "null_output.h"

namespace sb::engine {
namespace {

void SDLCALL pull(void* userdata, Uint8* stream, int length) {
  static_cast<Renderer*>(userdata)->render(reinterpret_cast<float*>(stream),
                                           length / static_cast<int>(2 * sizeof(float)));
}

class SdlOutput final : public Output {
 public:
  explicit SdlOutput(SDL_AudioDeviceID id) : id_(id) {}
  // Closing joins SDL's audio thread, so the Renderer is never called after.
  ~SdlOutput() override { SDL_CloseAudioDevice(id_); }

 private:
  SDL_AudioDeviceID id_;
};

class SdlBackend final : public DeviceBackend {
 public:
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

  std::unique_ptr<Output> open(const OutputChoice& choice, int rate,
                               Renderer& renderer) override {
    if (choice.kind == OutputChoice::Kind::null) return start_null_output(rate, renderer);
    if (!audio_started()) return nullptr;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // Small blocks keep play-to-sound short; SDL's default of 2048 frames
    // delays a start by up to 46 ms.
    want.samples = kOutputBlockFrames;
    want.callback = pull;
    want.userdata = &renderer;
    SDL_AudioSpec have{};
    const char* name = choice.kind == OutputChoice::Kind::named ? choice.name.c_str() : nullptr;
    // No allowed changes: SDL converts to the device's own format if needed,
    // so the mixer always sees float stereo at `rate`.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
    if (id == 0) return nullptr;
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlOutput>(id);
  }

 private:
  static bool audio_started() {
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    // Starting audio starts SDL's event layer, which would catch SIGINT and
    // SIGTERM and turn them into events nobody reads: the host program could
    // no longer be ended by a signal. A value set by the user still wins.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
};

}  // namespace

std::unique_ptr<DeviceBackend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

}  // namespace sb::engine
