#include "audio/library_engine.h"

#include <cstdio>

namespace sb {
namespace {

constexpr const char* kFunctionNames[LibraryEngine::kFunctionCount] = {
    "BASS_GetDeviceInfo", "BASS_Init",           "BASS_Free",        "BASS_StreamCreateFile",
    "BASS_ChannelPlay",   "BASS_ChannelSetAttribute", "BASS_ChannelStop", "BASS_StreamFree"};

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
  const Status searched =
      platform_.load_library(std::filesystem::path(kEngineLibraryName), &library);
  if (library) return library;
  std::fprintf(stderr, "%s\n%s\n", beside.message().c_str(), searched.message().c_str());
  return nullptr;
}

void* LibraryEngine::resolve(Function f) {
  if (void* fn = functions_[f].load(std::memory_order_acquire)) return fn;
  void* fn = nullptr;
  {
    std::lock_guard lock(load_mutex_);
    if (!library_) library_ = load();
    if (library_) fn = platform_.library_symbol(library_, kFunctionNames[f]);
    if (fn) functions_[f].store(fn, std::memory_order_release);
  }
  // Outside the lock: the handler shows a modal box, and no other thread
  // should block on this lock meanwhile.
  if (!fn && on_fatal_) on_fatal_(0, engine_binding_message(kEngineLibraryName, kFunctionNames[f]));
  return fn;
}

// No stack-balance check after the calls: under the x86-64 conventions (System V
// and Windows x64 alike) the caller removes the arguments, so a call cannot
// leave the stack unbalanced.

std::int32_t LibraryEngine::GetDeviceInfo(std::uint32_t device, DeviceInfo* info) {
  auto fn = bound<BASS_GetDeviceInfo_fn>(kGetDeviceInfo);
  return fn ? fn(device, info) : 0;
}

std::int32_t LibraryEngine::Init(std::int32_t device, std::uint32_t freq, std::uint32_t flags,
                                 void* window, void* clsid) {
  auto fn = bound<BASS_Init_fn>(kInit);
  return fn ? fn(device, freq, flags, window, clsid) : 0;
}

std::int32_t LibraryEngine::Free() {
  auto fn = bound<BASS_Free_fn>(kFree);
  return fn ? fn() : 0;
}

std::uint32_t LibraryEngine::StreamCreateFile(std::int32_t mem, const void* file,
                                              std::uint64_t offset, std::uint64_t length,
                                              std::uint32_t flags) {
  auto fn = bound<BASS_StreamCreateFile_fn>(kStreamCreateFile);
  return fn ? fn(mem, file, offset, length, flags) : 0;
}

std::int32_t LibraryEngine::ChannelPlay(std::uint32_t handle, std::int32_t restart) {
  auto fn = bound<BASS_ChannelPlay_fn>(kChannelPlay);
  return fn ? fn(handle, restart) : 0;
}

std::int32_t LibraryEngine::ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib,
                                                float value) {
  auto fn = bound<BASS_ChannelSetAttribute_fn>(kChannelSetAttribute);
  return fn ? fn(handle, attrib, value) : 0;
}

std::int32_t LibraryEngine::ChannelStop(std::uint32_t handle) {
  auto fn = bound<BASS_ChannelStop_fn>(kChannelStop);
  return fn ? fn(handle) : 0;
}

std::int32_t LibraryEngine::StreamFree(std::uint32_t handle) {
  auto fn = bound<BASS_StreamFree_fn>(kStreamFree);
  return fn ? fn(handle) : 0;
}

}  // namespace sb
