#pragma once
// KeyboardSampler on the kernel's input devices: EVIOCGKEY on every keyboard
// under the input folder (/dev/input), which sees the keys whatever the
// window system (the Wayland case). Needs read access to the device files.
// Keyboards plugged in or removed later are picked up: the folder is watched,
// and a device that stops answering is dropped.

#include <memory>
#include <string>
#include <vector>

#include "hotkeys/linux/evdev_system.h"
#include "hotkeys/keyboard_sampler.h"
#include "platform/status.h"

namespace sb {

class EvdevSampler final : public KeyboardSampler {
 public:
  // A failure when no keyboard can be read now.
  static Result<std::unique_ptr<EvdevSampler>> open(const std::string& folder);
  static Result<std::unique_ptr<EvdevSampler>> open(std::unique_ptr<EvdevSystem> system,
                                                    const std::string& folder);
  ~EvdevSampler() override;
  EvdevSampler(const EvdevSampler&) = delete;
  EvdevSampler& operator=(const EvdevSampler&) = delete;

  // A key is down when it is down on any keyboard.
  void sample(KeyStateSnapshot& out) override;

  std::size_t keyboard_count() const { return devices_.size(); }

  // For a caller that watches the descriptors: the open keyboards' and the
  // folder watch's (when there is one); on_readable(fd) when one has data.
  // A key whose press was read there shows down in the next sample even if
  // it is up again by then, so a press shorter than the gap between two
  // samples is still seen once.
  std::vector<int> watched_descriptors() const;
  void on_readable(int fd);

 private:
  struct Device {
    std::string path;
    int fd;
  };
  explicit EvdevSampler(std::unique_ptr<EvdevSystem> system);
  // Opens the keyboards not open yet; returns how many device files were
  // refused for lack of permission.
  int rescan();

  std::unique_ptr<EvdevSystem> system_;
  std::vector<Device> devices_;
  EvdevKeyBits pressed_{};  // read from the devices since the last sample
};

}  // namespace sb
