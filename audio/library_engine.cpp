/*
 * Turns each engine call into a call through an address looked up by name in the engine library.
 * Every public method passes its arguments to call, which gets the address from resolve and runs
 * it through call_engine with the stack check. The first use of a function goes through resolve's
 * locked path, which may also run load; later uses read the address from an atomic slot without
 * locking. If binding or the stack check fails, the fatal handler runs, and if it returns the
 * caller gets 0.
 */
#include "audio/library_engine.h"

#include <cstdio>

#include "audio/engine_call.h"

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
                             FatalHandler on_fatal)
    : platform_(platform), on_fatal_(std::move(on_fatal)), directory_(std::move(directory)) {}

void LibraryEngine::load_from(std::filesystem::path directory) {
  std::lock_guard lock(load_mutex_);
  directory_ = std::move(directory);
}

// Beside the program first, then through the system's search; the reasons
// both failed go to stderr, since the fatal message names only the function.
void* LibraryEngine::load() {
  void* library = nullptr;
  const Status beside = platform_.load_library(directory_ / kEngineLibraryName, &library);
  if (library) return library;
  // The bare file name leaves the search to the system. If this succeeds, the first attempt's
  // reason is dropped.
  const Status searched =
      platform_.load_library(std::filesystem::path(kEngineLibraryName), &library);
  if (library) return library;
  std::fprintf(stderr, "%s\n%s\n", beside.message().c_str(), searched.message().c_str());
  return nullptr;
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
