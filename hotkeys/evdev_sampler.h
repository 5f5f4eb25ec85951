#pragma once
// KeyboardSampler on the kernel's input devices: EVIOCGKEY on every keyboard
// under the input folder (/dev/input), which sees the keys whatever the
// window system (the Wayland case). Needs read access to the device files.
// Keyboards plugged in or removed later are picked up: the folder is watched
// with inotify, and a device that stops answering is dropped.

#include <memory>
#include <string>
#include <vector>

#include "hotkeys/keyboard_sampler.h"

namespace sb {

class EvdevSampler final : public KeyboardSampler {
 public:
  // Returns nullptr and sets `why` when no keyboard in `folder` can be read.
  static std::unique_ptr<EvdevSampler> open(const std::string& folder, std::string& why);
  ~EvdevSampler() override;
  EvdevSampler(const EvdevSampler&) = delete;
  EvdevSampler& operator=(const EvdevSampler&) = delete;

  void sample(KeyStateSnapshot& out) override;

  std::size_t keyboard_count() const { return devices_.size(); }

 private:
  struct Device {
    std::string path;
    int fd;
  };
  EvdevSampler(std::string folder, int watch_fd);
  // Opens the keyboards not open yet; returns how many device files were
  // refused for lack of permission.
  int rescan();
  void apply_folder_changes();

  std::string folder_;
  int watch_fd_;  // inotify on the folder, or -1
  std::vector<Device> devices_;
};

}  // namespace sb
