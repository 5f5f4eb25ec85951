#include "tests/support/fake_engine.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace sb {

std::string FakeEngine::pointer_text(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Expects the caller to hold mutex_, since it touches observer_ and calls_ without locking. The
// observer therefore runs under the lock and before the call takes effect.
void FakeEngine::record(std::string call) {
  if (observer_) observer_(call);
  calls_.push_back(std::move(call));
}

void FakeEngine::set_observer(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void FakeEngine::set_devices(std::map<std::uint32_t, std::string> devices) {
  std::lock_guard lock(mutex_);
  devices_ = std::move(devices);
}

void FakeEngine::set_flags(std::uint32_t device, std::uint32_t flags) {
  std::lock_guard lock(mutex_);
  flags_[device] = flags;
}

std::int32_t FakeEngine::GetDeviceInfo(std::uint32_t device, DeviceInfo* info) {
  std::lock_guard lock(mutex_);
  record("GetDeviceInfo(" + std::to_string(device) + ")");
  const auto it = devices_.find(device);
  if (it == devices_.end() || !info) return 0;
  // Names stay readable after the listing changes, as the engine's do.
  const auto known = std::find(names_.begin(), names_.end(), it->second);
  info->name = (known != names_.end() ? *known : names_.emplace_back(it->second)).c_str();
  info->driver = "";
  const auto flags = flags_.find(device);
  const bool opened = open_ && static_cast<std::int64_t>(device) == opened_;
  info->flags = flags != flags_.end()
                    ? flags->second
                    : SB_ENGINE_DEVICE_ENABLED | (opened ? SB_ENGINE_DEVICE_INIT : 0u);
  return 1;
}

std::int32_t FakeEngine::Init(std::int32_t device, std::uint32_t freq, std::uint32_t flags,
                              void* window, void* clsid) {
  std::lock_guard lock(mutex_);
  record("Init(" + std::to_string(device) + "," + std::to_string(freq) + "," +
         std::to_string(flags) + "," + pointer_text(window) + "," + pointer_text(clsid) + ")");
  if (open_) return 0;
  open_ = true;
  opened_ = device == -1 ? 1 : device;
  return 1;
}

std::int32_t FakeEngine::Free() {
  std::lock_guard lock(mutex_);
  record("Free()");
  if (!open_) return 0;
  open_ = false;
  streams_.clear();
  return 1;
}

std::uint32_t FakeEngine::StreamCreateFile(std::int32_t mem, const void* file, std::uint64_t offset,
                                           std::uint64_t length, std::uint32_t flags) {
  std::lock_guard lock(mutex_);
  record("StreamCreateFile(" + std::to_string(mem) + "," + pointer_text(file) + "," +
         std::to_string(offset) + "," + std::to_string(length) + "," + std::to_string(flags) + ")");
  if (!open_ || fail_creation_ || !file) return 0;
  // A refused creation uses up no handle. Free() does not reset the counter, so a handle kept from
  // before it does not match the next stream created.
  const std::uint32_t handle = next_handle_++;
  streams_[handle] = Stream{};
  // A high-water mark: with two streams live, freeing one and creating another leaves it at 2.
  most_live_ = std::max(most_live_, streams_.size());
  return handle;
}

std::int32_t FakeEngine::ChannelPlay(std::uint32_t handle, std::int32_t restart) {
  std::lock_guard lock(mutex_);
  record("ChannelPlay(" + std::to_string(handle) + "," + std::to_string(restart) + ")");
  const auto it = streams_.find(handle);
  if (it == streams_.end()) return 0;
  // Stays set until ChannelStop(), StreamFree() or Free(), as no stream ends by itself here;
  // restart is only logged.
  it->second.playing = true;
  return 1;
}

std::int32_t FakeEngine::ChannelSetAttribute(std::uint32_t handle, std::uint32_t attrib,
                                             float value) {
  std::lock_guard lock(mutex_);
  std::ostringstream text;
  // Written through a stream, 0.5 is logged as "0.5"; std::to_string would give "0.500000".
  text << "ChannelSetAttribute(" << handle << "," << attrib << "," << value << ")";
  record(text.str());
  const auto it = streams_.find(handle);
  if (it == streams_.end() || attrib != kVolumeAttribute) return 0;
  it->second.volume = value;
  return 1;
}

std::int32_t FakeEngine::ChannelStop(std::uint32_t handle) {
  std::lock_guard lock(mutex_);
  record("ChannelStop(" + std::to_string(handle) + ")");
  const auto it = streams_.find(handle);
  if (it == streams_.end()) return 0;
  it->second.playing = false;
  return 1;
}

std::int32_t FakeEngine::StreamFree(std::uint32_t handle) {
  std::lock_guard lock(mutex_);
  record("StreamFree(" + std::to_string(handle) + ")");
  return streams_.erase(handle) ? 1 : 0;
}

std::vector<std::string> FakeEngine::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeEngine::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::size_t FakeEngine::live_streams() const {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

std::size_t FakeEngine::most_live_streams() const {
  std::lock_guard lock(mutex_);
  return most_live_;
}

bool FakeEngine::is_live(std::uint32_t handle) const {
  std::lock_guard lock(mutex_);
  return streams_.count(handle) != 0;
}

bool FakeEngine::is_playing(std::uint32_t handle) const {
  std::lock_guard lock(mutex_);
  const auto it = streams_.find(handle);
  return it != streams_.end() && it->second.playing;
}

float FakeEngine::volume_of(std::uint32_t handle) const {
  std::lock_guard lock(mutex_);
  const auto it = streams_.find(handle);
  // An unknown handle also gives 0.0; is_live() tells it from a stream whose volume was set to 0.
  return it == streams_.end() ? 0.0f : it->second.volume;
}

bool FakeEngine::is_open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void FakeEngine::fail_stream_creation(bool fail) {
  std::lock_guard lock(mutex_);
  fail_creation_ = fail;
}

}  // namespace sb
