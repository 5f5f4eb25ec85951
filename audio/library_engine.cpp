#include "audio/library_engine.h"

#include <cstdio>

#include "audio/engine_call.h"
#include "audio/engine_deployment.h"
#include "platform/utf8_path.h"

namespace sb {
namespace {

// Indexed by Function, so the order must match the enum: a swapped pair would call one function
// with another's arguments.
constexpr const char* kFunctionNames[LibraryEngine::kFunctionCount] = {
    "BASS_GetDeviceInfo",    "BASS_Init",        "BASS_Free",
    "BASS_StreamCreateFile", "BASS_ChannelPlay", "BASS_ChannelSetAttribute",
    "BASS_ChannelStop",      "BASS_StreamFree"};

}  // namespace

std::string engine_binding_message(std::string_view library, std::string_view function) {
  std::string text = "无法找到指定DLL库文件“";
  text += library;
  text += "”中的输出命令“";
  text += function;
  text += "”";
  return text;
}

LibraryEngine::LibraryEngine(Platform& platform, std::filesystem::path directory,
                             FatalHandler on_fatal, OwnEngine own)
    : platform_(platform),
      on_fatal_(std::move(on_fatal)),
      directory_(std::move(directory)),
      own_(std::move(own)) {}

void LibraryEngine::load_from(std::filesystem::path directory) {
  std::lock_guard lock(load_mutex_);
  directory_ = std::move(directory);
}

std::optional<EnginePassedOver> LibraryEngine::passed_over() {
  std::lock_guard lock(load_mutex_);
  return passed_over_;
}

void* LibraryEngine::open(const std::filesystem::path& file, bool partial,
                          EnginePassedOver* passed) {
  passed->file = file;
  // A bare name (or one relative to the current folder) would go through
  // the system's search.
  if (!file.has_root_directory()) {
    passed->why = Status::failure("load " + path_utf8(file), 0, "not a full path");
    return nullptr;
  }
  void* library = nullptr;
  passed->why = platform_.load_library(file, &library);
  if (!library) return nullptr;
  if (partial) return library;
  for (const char* name : kFunctionNames) {
    if (platform_.library_symbol(library, name)) continue;
    passed->missing_function = name;
    passed->why =
        Status::failure("bind " + std::string(name) + " in " + path_utf8(file), 0, "not exported");
    platform_.unload_library(library);
    return nullptr;
  }
  return library;
}

// The engine folder's library; when it cannot be used, our own from the
// per-user folder. The reasons go to stderr, since the fatal message names
// only the function.
void* LibraryEngine::load() {
  const bool own_known = !own_.directory.empty();
  EnginePassedOver first;
  if (void* library = open(directory_ / kEngineLibraryName, !own_known, &first)) return library;
  std::fprintf(stderr, "%s\n", first.why.message().c_str());
  if (!own_known) return nullptr;

  const Status put = deploy_own_engine(platform_, own_.directory, own_.bytes);
  if (!put.ok()) std::fprintf(stderr, "%s\n", put.message().c_str());
  EnginePassedOver own;
  void* library = open(own_.directory / kEngineLibraryName, true, &own);
  if (!library) {
    std::fprintf(stderr, "%s\n", own.why.message().c_str());
    // Then the engine folder's after all, if it loads: a function it lacks
    // is the fatal error of that function's first call.
    EnginePassedOver again;
    return open(directory_ / kEngineLibraryName, true, &again);
  }
  first.used = own.file;
  std::fprintf(stderr, "the engine is loaded from %s instead\n", path_utf8(own.file).c_str());
  passed_over_ = std::move(first);
  return library;
}

void* LibraryEngine::resolve(Function f) {
  // Acquire pairs with the release store below. Two threads may both miss here; the second then
  // looks the name up again under the lock and stores its result.
  if (void* fn = functions_[f].load(std::memory_order_acquire)) return fn;
  void* fn = nullptr;
  {
    std::lock_guard lock(load_mutex_);
    // A failed load leaves library_ null, so the next call tries again, possibly from a directory
    // set by load_from since.
    if (!library_) library_ = load();
    if (library_) fn = platform_.library_symbol(library_, kFunctionNames[f]);
    if (fn) functions_[f].store(fn, std::memory_order_release);
  }
  // Outside the lock: the handler shows a modal box, and no other thread
  // should block on this lock meanwhile.
  if (!fn && on_fatal_) on_fatal_(0, engine_binding_message(kEngineLibraryName, kFunctionNames[f]));
  return fn;
}

template <class Fn, class... A>
auto LibraryEngine::call(Function f, A... args) {
  const auto fn = reinterpret_cast<Fn>(resolve(f));
  using Result = decltype(call_engine(fn, args...).value);
  // Each return must have this same type for auto to deduce it.
  if (!fn) return Result{0};
  const auto outcome = call_engine(fn, args...);
  if (outcome.balanced) return outcome.value;
  if (on_fatal_) on_fatal_(kEngineStackErrorCode, kEngineStackErrorMessage);
  return Result{0};
}

std::int32_t LibraryEngine::GetDeviceInfo(std::uint32_t device, DeviceInfo* info) {
  return call<BASS_GetDeviceInfo_fn>(kGetDeviceInfo, device, info);
}

std::int32_t LibraryEngine::Init(std::int32_t device, std::uint32_t freq, std::uint32_t flags,
                                 void* window, void* clsid) {
  return call<BASS_Init_fn>(kInit, device, freq, flags, window, clsid);
}

std::int32_t LibraryEngine::Free() { return call<BASS_Free_fn>(kFree); }

std::uint32_t LibraryEngine::StreamCreateFile(std::int32_t mem, const void* file,
                                              std::uint64_t offset, std::uint64_t length,
                                              std::uint32_t flags) {
  // The 64-bit offset and length take two stack words each on 32-bit Windows, so these five
  // arguments make seven words, 28 bytes.
  return call<BASS_StreamCreateFile_fn>(kStreamCreateFile, mem, file, offset, length, flags);
}

std::int32_t LibraryEngine::ChannelPlay(std::uint32_t handle, std::int32_t restart) {
  return call<BASS_ChannelPlay_fn>(kChannelPlay, handle, restart);
}

std::int32_t LibraryEngine::ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib,
                                                float value) {
  return call<BASS_ChannelSetAttribute_fn>(kChannelSetAttribute, handle, attrib, value);
}

std::int32_t LibraryEngine::ChannelStop(std::uint32_t handle) {
  return call<BASS_ChannelStop_fn>(kChannelStop, handle);
}

std::int32_t LibraryEngine::StreamFree(std::uint32_t handle) {
  return call<BASS_StreamFree_fn>(kStreamFree, handle);
}

}  // namespace sb
