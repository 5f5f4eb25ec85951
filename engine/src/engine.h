// The engine behind the eight exported functions, over one DeviceBackend.
//
// Devices: 0 = "no sound" (a null output that still plays streams in real
// time), 1 = the system's default output, 2 and up = the backend's named
// outputs in its order; -1 opens device 1. The device init opened is marked
// in every listing, found again by its name and place among its twins; a
// named one the listing lacks is listed after the others, marked but not
// enabled (its output plays on the default output meanwhile: see output.h).
//
// Handles: a counter that never repeats within the process (until 2^32 - 1
// streams), so a freed handle never names a newer stream; 0 is never a
// handle. Calls with a handle that names no live stream fail without effect.
//
// The output thread (the mixer) never waits for a lock that another thread
// holds. It reads the streams from a published list (an immutable snapshot
// swapped in atomically) and only tries each stream's voice lock (see
// stream.h). A call that removes a stream or replaces the list waits until a
// mix in progress has finished (mix_seq_ counts mixes begun and ended) before
// it frees anything the mixer could still see; the mixer frees nothing.
//
// Locks of the API calls, always taken in this order and never the other
// way round; the output thread takes none of them:
//  - device_mutex_: init, free and device listing. May be held while the
//    backend opens or closes a device (init opens it, free closes it).
//  - table_mutex_: the handle table, the published list, the open state and
//    the output. Held only to look up, insert or remove, and around the
//    output's wake(), which never waits for the sound system (an output that
//    rests closes and reopens its device on its own thread, holding none of
//    these locks).
//  - each Stream's own locks (see stream.h).
// Nothing decodes under the table lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine_exports.h"
#include "output.h"
#include "stream.h"

namespace sb::engine {

class Engine final : public Renderer {
 public:
  explicit Engine(DeviceBackend& backend);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The eight functions, with the exported argument lists and results.
  int32_t device_info(uint32_t device, DeviceInfo* info);
  int32_t init(int32_t device, uint32_t freq);
  int32_t free();
  uint32_t create_stream(int32_t mem, const void* file, uint64_t offset, uint64_t length,
                         uint32_t flags);
  int32_t play(uint32_t handle, int32_t restart);
  int32_t set_attribute(uint32_t handle, uint32_t attrib, float value);
  int32_t stop(uint32_t handle);
  int32_t free_stream(uint32_t handle);

  // Whether the stream still plays (not stopped, not ended); for tests and
  // benchmarks, not exported.
  bool is_playing(uint32_t handle);
  // Blocks in which a stream sat out because an API call held its voice
  // (it was being restarted); for benchmarks.
  uint64_t skipped_mixes() const { return skipped_.load(std::memory_order_relaxed); }

  // The mixer: sums the playing streams, each times its volume.
  bool render(float* out, int frames) noexcept override;

 private:
  using Snapshot = std::vector<Stream*>;
  std::shared_ptr<Stream> find(uint32_t handle);
  const char* intern(const std::string& name);
  bool refresh_outputs();
  // Where the open named output is in the last listing: its index, the
  // listing's size when it is not listed, kNowhere when no named output is
  // open. Under device_mutex_, with a listing.
  static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
  std::size_t opened_place();
  // The list the mixer is to see once the table has dropped `leaving` and
  // taken `joining` (either may be null); nullptr when that is no stream.
  // The only step of a change that allocates, so it comes before the table
  // changes: when it throws, the table and the published list still agree.
  // Under table_mutex_.
  std::unique_ptr<const Snapshot> list_locked(const Stream* leaving, Stream* joining) const;
  // Publishes `fresh` for the mixer; returns the list it replaces, to be
  // freed after wait_for_mixer(). Under table_mutex_.
  std::unique_ptr<const Snapshot> publish(std::unique_ptr<const Snapshot> fresh) noexcept;
  // Returns once a mix that may have seen the previous list has ended.
  void wait_for_mixer() const;

  DeviceBackend& backend_;

  std::mutex device_mutex_;
  std::optional<std::vector<const char*>> outputs_;  // last listing, for devices 2..
  std::deque<std::string> names_;                    // every name ever handed out; never shrinks
  std::optional<OutputChoice> opened_;               // what init opened, until free

  std::mutex table_mutex_;
  std::unique_ptr<Output> output_;  // set and reset under both locks
  bool open_ = false;
  int rate_ = 0;
  uint64_t session_ = 0;  // bumped by every init, so a creation racing a free fails
  uint32_t last_handle_ = 0;
  std::unordered_map<uint32_t, std::shared_ptr<Stream>> streams_;

  // Read by the mixer without locks.
  std::atomic<const Snapshot*> published_{nullptr};
  std::atomic<uint64_t> mix_seq_{0};  // odd while a mix runs
  std::atomic<uint64_t> skipped_{0};
};

}  // namespace sb::engine
