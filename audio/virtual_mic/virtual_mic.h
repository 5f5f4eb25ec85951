// VirtualMic: makes and takes down the board's virtual microphone through
// the sound server's modules (the shape is in module_plan.h), and notices
// when a part of it went away (the host's microphone unplugged).
//
// Failures come back as a Notice: one sentence for the line under the
// window's controls, and the server's own words as its details.
//
// Thread rules: UI thread only, like the server it drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/virtual_mic/sound_server.h"

namespace sb {

struct Notice {
  std::string line;     // empty: nothing to say
  std::string details;  // for a tooltip
  bool operator==(const Notice&) const = default;
};

class VirtualMic {
 public:
  explicit VirtualMic(SoundServer& server) : server_(server) {}

  // Whether the server is there to make it (then the list offers it).
  bool offered();
  // Takes down whatever a board that was killed left behind, and nothing
  // that is not ours.
  void remove_leftovers();
  // Makes the microphone, or finds it already whole. Nullopt when it is
  // live; else why not (nothing of it is left then).
  std::optional<Notice> open();
  // Takes it down (nothing when it is not open).
  void close();
  bool is_open() const { return open_; }
  // While open: nullopt when every part is still there; else why not. The
  // caller then moves the engine off it and closes what is left.
  std::optional<Notice> check();

 private:
  void unload(const std::vector<std::uint32_t>& indices);

  SoundServer& server_;
  bool open_ = false;
};

}  // namespace sb
