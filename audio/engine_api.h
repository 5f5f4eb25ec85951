// EngineApi: the eight calls the board makes into the audio engine.
//
// Argument lists are exactly those the engine library exports
// (engine/engine_exports.h). Failures come back through results only, and
// the board never looks at most of them: a failed call simply makes no
// sound. Implementations must accept calls from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/engine_exports.h"

namespace sb {

// Values the board passes to the engine.
inline constexpr std::uint32_t kOutputRate = 44100;
inline constexpr std::int32_t kDefaultDevice = SB_ENGINE_DEVICE_DEFAULT;    // -1
inline constexpr std::int32_t kFromMemory = SB_ENGINE_FROM_MEMORY;          // 1
inline constexpr std::uint32_t kVolumeAttribute = SB_ENGINE_ATTRIB_VOLUME;  // 2
inline constexpr int kHighestDeviceNumber = 128;

class EngineApi {
 public:
  virtual ~EngineApi() = default;
  virtual std::int32_t GetDeviceInfo(std::uint32_t device, DeviceInfo* info) = 0;
  virtual std::int32_t Init(std::int32_t device, std::uint32_t freq, std::uint32_t flags,
                            void* window, void* clsid) = 0;
  virtual std::int32_t Free() = 0;
  virtual std::uint32_t StreamCreateFile(std::int32_t mem, const void* file, std::uint64_t offset,
                                         std::uint64_t length, std::uint32_t flags) = 0;
  virtual std::int32_t ChannelPlay(std::uint32_t handle, std::int32_t restart) = 0;
  virtual std::int32_t ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib,
                                           float value) = 0;
  virtual std::int32_t ChannelStop(std::uint32_t handle) = 0;
  virtual std::int32_t StreamFree(std::uint32_t handle) = 0;
};

// Ends the program with the fatal-error box: (code, message). The program's
// handler never returns; a test's handler may throw to get back.
using FatalHandler = std::function<void(int code, std::string_view message)>;

}  // namespace sb
