// FakeEngine: a recording EngineApi for tests, safe from many threads.
//
// It behaves like the engine in what the board relies on: Init opens (and
// fails when already open), Free releases every stream (fails when nothing
// is open), StreamCreateFile makes a fresh handle only while open, and a
// handle that names no live stream makes a call fail without effect. Every
// call is recorded as text, e.g. "ChannelPlay(3,1)", in call order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "audio/engine_api.h"

namespace sb {

class FakeEngine final : public EngineApi {
 public:
  // Devices GetDeviceInfo reports (number -> name); none by default. Any
  // thread, at any time: a listing that changes.
  void set_devices(std::map<std::uint32_t, std::string> devices);
  // The flags a device reports; by default SB_ENGINE_DEVICE_ENABLED, with
  // SB_ENGINE_DEVICE_INIT on the number Init opened (1 for -1).
  void set_flags(std::uint32_t device, std::uint32_t flags);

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

  std::vector<std::string> calls() const;
  void clear_calls();
  // Streams created and not yet freed, and the most that ever lived at once.
  std::size_t live_streams() const;
  std::size_t most_live_streams() const;
  bool is_live(std::uint32_t handle) const;
  bool is_playing(std::uint32_t handle) const;
  float volume_of(std::uint32_t handle) const;
  bool is_open() const;
  // Makes the next StreamCreateFile calls fail (return 0).
  void fail_stream_creation(bool fail);
  // Sees every call's text as it is recorded (under the fake's lock).
  void set_observer(std::function<void(const std::string&)> observer);
  // How a pointer argument appears in the recorded calls.
  static std::string pointer_text(const void* p);

 private:
  struct Stream {
    bool playing = false;
    float volume = 1.0f;
  };
  void record(std::string call);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::function<void(const std::string&)> observer_;
  std::map<std::uint32_t, std::string> devices_;
  std::deque<std::string> names_;  // every name handed out; never shrinks
  std::map<std::uint32_t, std::uint32_t> flags_;
  std::int32_t opened_ = 0;
  std::map<std::uint32_t, Stream> streams_;
  std::uint32_t next_handle_ = 1;
  std::size_t most_live_ = 0;
  bool open_ = false;
  bool fail_creation_ = false;
};

}  // namespace sb
