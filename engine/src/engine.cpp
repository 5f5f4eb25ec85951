#include "engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace sb::engine {
namespace {

constexpr char kNullName[] = "No sound";
constexpr char kDefaultName[] = "Default";
constexpr char kDriverName[] = "sdl";
// Output rates the engine accepts; outside them no sound system behaves.
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 192000;

}  // namespace

Engine::Engine(DeviceBackend& backend) : backend_(backend) {}

Engine::~Engine() {
  free();
  delete published_.load();
}

std::unique_ptr<const Engine::Snapshot> Engine::list_locked(const Stream* leaving,
                                                            Stream* joining) const {
  // A leaving stream must still be in the table, since it is subtracted here: three streams and
  // one joining give 4, a lone stream leaving gives 0 and so no list.
  const std::size_t size = streams_.size() + (joining ? 1 : 0) - (leaving ? 1 : 0);
  if (size == 0) return nullptr;
  auto fresh = std::make_unique<Snapshot>();
  fresh->reserve(size);
  for (const auto& entry : streams_) {
    if (entry.second.get() != leaving) fresh->push_back(entry.second.get());
  }
  if (joining) fresh->push_back(joining);
  return fresh;
}

std::unique_ptr<const Engine::Snapshot> Engine::publish(
    std::unique_ptr<const Snapshot> fresh) noexcept {
  return std::unique_ptr<const Snapshot>(published_.exchange(fresh.release()));
}

void Engine::wait_for_mixer() const {
  // The list was swapped before this load: a mix that starts after it sees
  // the new list. Only a mix already running may hold the old one.
  const uint64_t seen = mix_seq_.load();
  // During a mix the number is odd, say 7. The loop ends at 8 or any later number, so another mix
  // starting at once does not prolong the wait. The acquire pairs with the release that ends
  // render(), so the mixer's last use of the old list comes before the caller frees it.
  if (seen % 2 == 0) return;
  while (mix_seq_.load(std::memory_order_acquire) == seen) std::this_thread::yield();
}

const char* Engine::intern(const std::string& name) {
  for (const std::string& known : names_) {
    if (known == name) return known.c_str();
  }
  // A deque does not move its elements when it grows at the end, so pointers handed out earlier
  // stay valid.
  return names_.emplace_back(name).c_str();
}

bool Engine::refresh_outputs() {
  auto listed = backend_.list_outputs();
  if (!listed) {
    // Forgets the old listing too, so that a later call for device 2 and up asks the backend
    // again.
    outputs_.reset();
    return false;
  }
  std::vector<const char*> names;
  for (const std::string& name : *listed) names.push_back(intern(name));
  outputs_ = std::move(names);
  return true;
}

std::size_t Engine::opened_place() {
  if (!opened_ || opened_->kind != OutputChoice::Kind::named) return kNowhere;
  // Names are interned: a listed name is the very pointer.
  const char* name = intern(opened_->name);
  int seen = 0;
  for (std::size_t i = 0; i < outputs_->size(); ++i) {
    if ((*outputs_)[i] == name && seen++ == opened_->occurrence) return i;
  }
  return outputs_->size();
}

int32_t Engine::device_info(uint32_t device, DeviceInfo* info) {
  if (info == nullptr) return 0;
  std::lock_guard lock(device_mutex_);
  const char* name = nullptr;
  uint32_t flags = SB_ENGINE_DEVICE_ENABLED;
  const auto opened = [this](OutputChoice::Kind kind) {
    return opened_ && opened_->kind == kind ? SB_ENGINE_DEVICE_INIT : 0u;
  };
  if (device == 0) {
    name = kNullName;
    flags |= opened(OutputChoice::Kind::null);
  } else if (device == 1) {
    // The caller lists devices from 1 upwards: take a fresh listing here and
    // answer 2.. from it, so one pass sees one consistent numbering.
    if (!refresh_outputs()) return 0;
    name = kDefaultName;
    flags |= SB_ENGINE_DEVICE_IS_DEFAULT | opened(OutputChoice::Kind::system_default);
  } else {
    if (!outputs_ && !refresh_outputs()) return 0;
    const std::size_t index = device - 2;
    const std::size_t place = opened_place();
    if (index < outputs_->size()) {
      name = (*outputs_)[index];
      if (index == place) flags |= SB_ENGINE_DEVICE_INIT;
    } else if (index == outputs_->size() && place == index) {
      // The open named output is not listed: it is gone for now, and the
      // default output plays in its stead.
      name = intern(opened_->name);
      flags = SB_ENGINE_DEVICE_INIT;
    } else {
      return 0;
    }
  }
  info->name = name;
  info->driver = kDriverName;
  info->flags = flags;
  return 1;
}

int32_t Engine::init(int32_t device, uint32_t freq) {
  if (freq < kMinRate || freq > kMaxRate || device < -1) return 0;
  std::lock_guard lock(device_mutex_);
  if (output_) return 0;
  OutputChoice choice;
  if (device == 0) {
    choice.kind = OutputChoice::Kind::null;
  } else if (device == -1 || device == 1) {
    choice.kind = OutputChoice::Kind::system_default;
  } else {
    if (!outputs_ && !refresh_outputs()) return 0;
    const std::size_t index = static_cast<std::size_t>(device) - 2;
    if (index >= outputs_->size()) return 0;
    choice.kind = OutputChoice::Kind::named;
    choice.name = (*outputs_)[index];
    // Names are interned: twins share one pointer.
    choice.occurrence = static_cast<int>(
        std::count(outputs_->begin(), outputs_->begin() + static_cast<std::ptrdiff_t>(index),
                   (*outputs_)[index]));
  }
  std::unique_ptr<Output> output = backend_.open(choice, static_cast<int>(freq), *this);
  if (!output) return 0;
  opened_ = choice;
  std::lock_guard table(table_mutex_);
  output_ = std::move(output);
  open_ = true;
  rate_ = static_cast<int>(freq);
  ++session_;
  return 1;
}

int32_t Engine::free() {
  std::lock_guard lock(device_mutex_);
  std::unordered_map<uint32_t, std::shared_ptr<Stream>> streams;
  std::unique_ptr<Output> output;
  std::unique_ptr<const Snapshot> old;
  {
    std::lock_guard table(table_mutex_);
    if (!output_) return 0;
    opened_.reset();
    open_ = false;
    streams.swap(streams_);
    old = publish(nullptr);
    output = std::move(output_);
  }
  wait_for_mixer();
  for (auto& entry : streams) entry.second->release();
  output.reset();
  return 1;
}

uint32_t Engine::create_stream(int32_t mem, const void* file, uint64_t offset, uint64_t length,
                               uint32_t flags) {
  (void)flags;  // no stream options are offered
  // Only streams over memory: the board never streams from a file by name.
  if (mem != SB_ENGINE_FROM_MEMORY || file == nullptr || length == 0) return 0;
  // A length that size_t cannot hold would be cut short by the cast below, and too large an offset
  // would wrap the start address.
  if (length > std::numeric_limits<std::size_t>::max() ||
      offset >
          std::numeric_limits<std::uintptr_t>::max() - reinterpret_cast<std::uintptr_t>(file)) {
    return 0;
  }
  int rate = 0;
  uint64_t session = 0;
  {
    std::lock_guard table(table_mutex_);
    if (!open_) return 0;
    rate = rate_;
    session = session_;
  }
  // Opening and probing happen outside every engine lock.
  auto stream = Stream::create(static_cast<const unsigned char*>(file) + offset,
                               static_cast<std::size_t>(length), rate);
  if (!stream) return 0;
  uint32_t handle = 0;
  std::unique_ptr<const Snapshot> old;
  {
    std::lock_guard table(table_mutex_);
    // Another thread may have run free and init meanwhile: a session read as 1 is then 2, and the
    // stream was built for a rate that may no longer apply.
    if (!open_ || session != session_) {
      stream->release();
      return 0;
    }
    auto fresh = list_locked(nullptr, stream.get());
    // After 4294967295 the counter wraps to 0, which is skipped, as are handles still in use.
    do {
      ++last_handle_;
    } while (last_handle_ == 0 || streams_.count(last_handle_) != 0);
    streams_.emplace(last_handle_, stream);
    handle = last_handle_;
    old = publish(std::move(fresh));
  }
  wait_for_mixer();
  return handle;
}

// The returned shared_ptr keeps the stream alive for the caller even if free_stream drops it from
// the table right after.
std::shared_ptr<Stream> Engine::find(uint32_t handle) {
  if (handle == 0) return nullptr;
  std::lock_guard table(table_mutex_);
  auto it = streams_.find(handle);
  return it == streams_.end() ? nullptr : it->second;
}

int32_t Engine::play(uint32_t handle, int32_t restart) {
  auto stream = find(handle);
  if (!stream || !stream->play(restart != 0)) return 0;
  std::lock_guard table(table_mutex_);
  // The stream has to be started before the wake, or the output could find nothing playing and
  // rest again. The output is null if free ran since find().
  if (output_) output_->wake();
  return 1;
}

bool Engine::is_playing(uint32_t handle) {
  auto stream = find(handle);
  return stream && stream->maybe_playing();
}

int32_t Engine::set_attribute(uint32_t handle, uint32_t attrib, float value) {
  // NaN would pass through the clamp unchanged, so it is refused; other values out of range are
  // accepted and clamped, 1.5 to 1.0.
  if (attrib != SB_ENGINE_ATTRIB_VOLUME || std::isnan(value)) return 0;
  auto stream = find(handle);
  if (!stream) return 0;
  stream->set_volume(std::clamp(value, 0.0f, 1.0f));
  return 1;
}

int32_t Engine::stop(uint32_t handle) {
  auto stream = find(handle);
  return stream && stream->stop() ? 1 : 0;
}

int32_t Engine::free_stream(uint32_t handle) {
  std::shared_ptr<Stream> stream;
  std::unique_ptr<const Snapshot> old;
  {
    std::lock_guard table(table_mutex_);
    auto it = streams_.find(handle);
    if (handle == 0 || it == streams_.end()) return 0;
    auto fresh = list_locked(it->second.get(), nullptr);
    stream = std::move(it->second);
    streams_.erase(it);
    old = publish(std::move(fresh));
  }
  wait_for_mixer();
  // Another call may still hold the stream from find(), so dropping this pointer need not destroy
  // it.
  stream->release();
  return 1;
}

bool Engine::render(float* out, int frames) noexcept {
  std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
  // Counting up before loading the list, both sequentially consistent, leaves two cases:
  // wait_for_mixer() sees the odd number and waits, or this mix loads the new list.
  mix_seq_.fetch_add(1);  // odd: a mix runs
  const Snapshot* streams = published_.load();
  bool busy = false;
  if (streams != nullptr) {
    for (Stream* stream : *streams) {
      if (!stream->maybe_playing()) continue;
      // Set even if mix_into() then skips the stream, so that the output does not rest while
      // something still plays.
      busy = true;
      if (!stream->mix_into(out, frames)) skipped_.fetch_add(1, std::memory_order_relaxed);
    }
  }
  mix_seq_.fetch_add(1, std::memory_order_release);
  return busy;
}

}  // namespace sb::engine
