#include "hotkeys/linux/evdev_sampler.h"

#include <algorithm>

#include "hotkeys/linux/evdev_key_map.h"

namespace sb {

Result<std::unique_ptr<EvdevSampler>> EvdevSampler::open(const std::string& folder) {
  return open(linux_evdev_system(folder), folder);
}

Result<std::unique_ptr<EvdevSampler>> EvdevSampler::open(std::unique_ptr<EvdevSystem> system,
                                                         const std::string& folder) {
  if (Status readable = system->folder_readable(); !readable.ok()) return readable;
  std::unique_ptr<EvdevSampler> sampler(new EvdevSampler(std::move(system)));
  const int refused = sampler->rescan();
  if (sampler->devices_.empty()) {
    return Status::failure("read the keyboards under " + folder, 0,
                           refused > 0 ? "no permission to read the input devices under " + folder
                                       : "no keyboard found under " + folder);
  }
  return sampler;
}

EvdevSampler::EvdevSampler(std::unique_ptr<EvdevSystem> system) : system_(std::move(system)) {}

EvdevSampler::~EvdevSampler() {
  // system_ is a member, so it is still alive while this body runs.
  for (const Device& d : devices_) system_->close_device(d.fd);
}

int EvdevSampler::rescan() {
  int refused = 0;
  for (std::string& path : system_->device_paths()) {
    // Matching by path keeps a device from being opened twice. Refused and failed files are not
    // recorded, so the next rescan tries them again.
    const bool known = std::any_of(devices_.begin(), devices_.end(),
                                   [&](const Device& d) { return d.path == path; });
    if (known) continue;
    int fd = -1;
    switch (system_->open_device(path, fd)) {
      case EvdevSystem::Opened::keyboard: devices_.push_back(Device{std::move(path), fd}); break;
      case EvdevSystem::Opened::refused: ++refused; break;
      case EvdevSystem::Opened::not_keyboard:
      case EvdevSystem::Opened::failed: break;
    }
  }
  return refused;
}

void EvdevSampler::sample(KeyStateSnapshot& out) {
  // Rescanning first lets a keyboard just plugged in count in this very sample.
  if (system_->folder_changed()) rescan();
  EvdevKeyBits held{};
  bool lost = false;
  for (auto it = devices_.begin(); it != devices_.end();) {
    EvdevKeyBits bits{};
    if (!system_->read_keys(it->fd, bits)) {
      // Unplugged or otherwise gone: drop it.
      system_->close_device(it->fd);
      it = devices_.erase(it);
      lost = true;
      continue;
    }
    for (std::size_t i = 0; i < held.size(); ++i) held[i] |= bits[i];
    ++it;
  }
  // A node of the same name may already stand for a new device.
  if (lost) rescan();
  for (std::size_t i = 0; i < held.size(); ++i) held[i] |= pressed_[i];
  // Cleared once merged, so a short tap shows down in one sample only.
  pressed_.fill(0);
  out.fill(0);
  for (unsigned code = 0; code < 256; ++code) {
    // Code 30 is bit 6 of byte 3.
    if (((held[code / 8] >> (code % 8)) & 1U) == 0) continue;
    const vk::Codes codes = vk_codes_of_linux_key(code);
    // Words are only ever set to down here, so releasing one Shift does not hide the other.
    if (codes.generic != 0) out[codes.generic] = kKeyDownWord;
    if (codes.sided != 0) out[codes.sided] = kKeyDownWord;
  }
}

}  // namespace sb

namespace sb {

// The list is a copy. sample() may open or close devices, so a caller must fetch it again to stay
// current.
std::vector<int> EvdevSampler::watched_descriptors() const {
  std::vector<int> fds;
  for (const Device& d : devices_) fds.push_back(d.fd);
  if (system_->folder_watch() >= 0) fds.push_back(system_->folder_watch());
  return fds;
}

void EvdevSampler::on_readable(int fd) {
  if (fd == system_->folder_watch()) return;  // the next sample reads the folder's changes
  system_->drain(fd, pressed_);
}

}  // namespace sb
