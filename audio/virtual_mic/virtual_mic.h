// VirtualMic: makes, takes over and takes down the board's virtual
// microphone through the sound server's modules (the shape is in
// module_plan.h), and notices when a part of it went away (the host's
// microphone unplugged, the server restarted).
//
// Failures come back as a Notice: one sentence for the line under the
// window's controls, and the server's own words as its details.
//
// Thread rules: one thread at a time, never the UI thread: it waits for the
// server (MicKeeper's worker drives it).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/virtual_mic/module_plan.h"
#include "audio/virtual_mic/sound_server.h"

namespace sb {

struct Notice {
  std::string line;     // empty: nothing to say
  std::string details;  // for a tooltip
  bool operator==(const Notice&) const = default;
};

// The sentence every notice of the microphone ends with.
inline constexpr const char* kEffectsOnDefault = "音效改在默认输出播放。";

class VirtualMic {
 public:
  explicit VirtualMic(SoundServer& server) : server_(server) {}

  // Whether the server is there to make it (then the list offers it).
  bool offered();
  // The server's news (SoundServer::watch).
  void watch(std::function<void()> changed) { server_.watch(std::move(changed)); }

  struct Opening {
    std::optional<Notice> refused;  // why it is not live
    bool new_output = false;        // the effects sink was made (again) by this call
  };
  // Makes the microphone whole (module_plan.h's plan_open): a whole set of
  // ours (one a board before this one left) is taken over as it is, what is
  // missing is made. When the host's microphone or output is missing, what
  // is there of a set stays (it is refused then, and made whole by a later
  // call once the part is back); with no set to keep nothing is made.
  Opening open();
  // Takes down every module of ours, whether this board made it or not.
  // False when the server could not be asked (nothing was taken down then).
  bool close();
  bool is_open() const { return open_; }
  // While open: nullopt when every part is still there; else why not (it
  // counts as closed then; what is left of it stays until open or close).
  std::optional<Notice> check();

 private:
  void unload(const std::vector<std::uint32_t>& indices);

  SoundServer& server_;
  bool open_ = false;
  virtual_mic::Ends last_;  // what the set connected when it was last made
};

}  // namespace sb
