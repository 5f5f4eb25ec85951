// LibraryEngine: EngineApi bound by name to the engine library file.
//
// Nothing is loaded when it is constructed. On the first call of a function
// the library is loaded by its full path, "<directory>/bass.dll", never
// through the system's search (a bass.dll anywhere on PATH is no engine of
// ours). A library there that cannot be loaded (no file, a folder, the
// other processor's build) or that lacks any of the eight functions (another
// program's bass.dll) is passed over, when an own engine is given, for our
// own: its bytes put in the per-user engine folder (written when missing or
// not those bytes) and loaded from there; passed_over() then says why. The
// file in `directory` is never touched. Functions are looked up by their
// exported names and later calls reuse the address. The library stays
// loaded for the rest of the process.
//
// When even our own engine cannot be loaded (or none is given), the library
// in `directory` is used as it is: one that cannot be loaded, or one that
// lacks the function, calls the fatal handler with code 0 and
//   无法找到指定DLL库文件“bass.dll”中的输出命令“<function name>”
// The program's handler never returns. Should a handler return anyway, the
// call fails by its result (0) without calling anything. The reasons the
// system gave for each failed load go to stderr first.
//
// After every call the stack is checked (engine_call.h): on 32-bit Windows a
// function that removed other than its declared argument bytes calls the
// fatal handler with code 6 and "调用DLL命令后发现堆栈错误" (the stack has
// been put back by then); should the handler return, the call's result is 0.
// Elsewhere the caller removes the arguments and the check always passes.
//
// Thread rules: every method may be called from any thread at the same time;
// binding happens once per function. The fatal handler is called without any
// lock held. Create once and keep it for the life of the process (detached
// threads may call it until the end).
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "audio/engine_api.h"
#include "platform/platform.h"

namespace sb {

inline constexpr const char* kEngineLibraryName = SB_ENGINE_LIBRARY_NAME;  // "bass.dll"

// The fatal message for a function that cannot be bound.
std::string engine_binding_message(std::string_view library, std::string_view function);

// The fatal code and message for a call that left the stack unbalanced.
inline constexpr int kEngineStackErrorCode = 6;
inline constexpr const char* kEngineStackErrorMessage = "调用DLL命令后发现堆栈错误";

// Our own engine, for when the library in the engine folder cannot be used:
// the per-user engine folder it is put in (empty: none) and its bytes, which
// live for the whole process.
struct OwnEngine {
  std::filesystem::path directory;
  std::span<const unsigned char> bytes;
};

// Why the library in the engine folder was not used.
struct EnginePassedOver {
  std::filesystem::path file;    // the library that was not used
  std::string missing_function;  // the first of the eight it lacks; empty: it could not be loaded
  Status why;                    // the system's reason, in words
  std::filesystem::path used;    // our own engine, loaded instead
};

class LibraryEngine final : public EngineApi {
 public:
  // The library is loaded through `platform`, which must outlive the engine.
  LibraryEngine(Platform& platform, std::filesystem::path directory, FatalHandler on_fatal,
                OwnEngine own = {});

  // Loads from `directory` instead: deployment moved the library to a
  // per-user folder. Has no effect once the library is loaded.
  void load_from(std::filesystem::path directory);
  // Once the library is loaded: why the one in the engine folder was passed
  // over for our own; none when it is the one in use (or nothing is loaded).
  std::optional<EnginePassedOver> passed_over();

  std::int32_t GetDeviceInfo(std::uint32_t device, DeviceInfo* info) override;
  std::int32_t Init(std::int32_t device, std::uint32_t freq, std::uint32_t flags, void* window,
                    void* clsid) override;
  std::int32_t Free() override;
  std::uint32_t StreamCreateFile(std::int32_t mem, const void* file, std::uint64_t offset,
                                 std::uint64_t length, std::uint32_t flags) override;
  std::int32_t ChannelPlay(std::uint32_t handle, std::int32_t restart) override;
  std::int32_t ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib,
                                   float value) override;
  std::int32_t ChannelStop(std::uint32_t handle) override;
  std::int32_t StreamFree(std::uint32_t handle) override;

  enum Function : std::size_t {
    kGetDeviceInfo,
    kInit,
    kFree,
    kStreamCreateFile,
    kChannelPlay,
    kChannelSetAttribute,
    kChannelStop,
    kStreamFree,
    kFunctionCount
  };

 private:
  // Binds function f as type Fn and calls it with the stack check; 0 when
  // it cannot be bound or the stack came back unbalanced.
  template <class Fn, class... A>
  auto call(Function f, A... args);
  void* resolve(Function f);
  void* load();  // with load_mutex_ held
  // The library at `file` when it is whole (all eight functions), or when
  // `partial` allows one that lacks some; else nullptr and why in *passed.
  void* open(const std::filesystem::path& file, bool partial, EnginePassedOver* passed);

  Platform& platform_;
  const FatalHandler on_fatal_;
  std::mutex load_mutex_;
  std::filesystem::path directory_;  // guarded by load_mutex_
  void* library_ = nullptr;          // guarded by load_mutex_
  const OwnEngine own_;
  std::optional<EnginePassedOver> passed_over_;  // guarded by load_mutex_
  std::array<std::atomic<void*>, kFunctionCount> functions_{};
};

}  // namespace sb
