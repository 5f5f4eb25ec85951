#include "hotkeys/evdev_sampler.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hotkeys/evdev_key_map.h"

namespace sb {
namespace {

constexpr std::size_t kKeyBytes = (KEY_MAX + 7) / 8 + 1;

bool bit_set(const unsigned char* bits, unsigned n) { return (bits[n / 8] >> (n % 8)) & 1U; }

// A keyboard has letters or function keys; power buttons, lid switches and
// mice report keys too, and are left out so as not to query them every tick.
bool is_keyboard(int fd) {
  unsigned char bits[kKeyBytes] = {};
  if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof bits), bits) < 0) return false;
  return bit_set(bits, KEY_A) || bit_set(bits, KEY_F1) || bit_set(bits, KEY_F5) ||
         bit_set(bits, KEY_LEFTCTRL);
}

}  // namespace

std::unique_ptr<EvdevSampler> EvdevSampler::open(const std::string& folder, std::string& why) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    why = "cannot read " + folder + ": " + std::strerror(errno);
    return nullptr;
  }
  closedir(dir);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch >= 0 &&
      inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_ATTRIB | IN_DELETE) < 0) {
    ::close(watch);
  }
  std::unique_ptr<EvdevSampler> sampler(new EvdevSampler(folder, watch));
  const int refused = sampler->rescan();
  if (sampler->devices_.empty()) {
    why = refused > 0 ? "no permission to read the keyboards under " + folder
                      : "no keyboard found under " + folder;
    return nullptr;
  }
  return sampler;
}

EvdevSampler::EvdevSampler(std::string folder, int watch_fd)
    : folder_(std::move(folder)), watch_fd_(watch_fd) {}

EvdevSampler::~EvdevSampler() {
  for (const Device& d : devices_) ::close(d.fd);
  if (watch_fd_ >= 0) ::close(watch_fd_);
}

int EvdevSampler::rescan() {
  int refused = 0;
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return 0;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    std::string path = folder_ + "/" + entry->d_name;
    const bool known = std::any_of(devices_.begin(), devices_.end(),
                                   [&](const Device& d) { return d.path == path; });
    if (known) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM) ++refused;
      continue;
    }
    if (is_keyboard(fd)) {
      devices_.push_back(Device{std::move(path), fd});
    } else {
      ::close(fd);
    }
  }
  closedir(dir);
  return refused;
}

void EvdevSampler::apply_folder_changes() {
  if (watch_fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  for (;;) {
    const ssize_t n = ::read(watch_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    changed = true;
  }
  if (changed) rescan();
}

void EvdevSampler::sample(KeyStateSnapshot& out) {
  apply_folder_changes();
  // Every key code the table maps is below 256: the first 32 bytes suffice.
  unsigned char held[32] = {};
  bool lost = false;
  for (auto it = devices_.begin(); it != devices_.end();) {
    unsigned char bits[32] = {};
    if (ioctl(it->fd, EVIOCGKEY(sizeof bits), bits) < 0) {
      // Unplugged (ENODEV) or otherwise gone: drop it; a new node is found
      // through the folder watch.
      ::close(it->fd);
      it = devices_.erase(it);
      lost = true;
      continue;
    }
    for (std::size_t i = 0; i < sizeof held; ++i) held[i] |= bits[i];
    ++it;
  }
  // A node of the same name may already stand for a new device.
  if (lost) rescan();
  out.fill(0);
  for (unsigned code = 0; code < 256; ++code) {
    if (!bit_set(held, code)) continue;
    const vk::Codes codes = vk_codes_of_linux_key(code);
    if (codes.generic != 0) out[codes.generic] = kKeyDownWord;
    if (codes.sided != 0) out[codes.sided] = kKeyDownWord;
  }
}

}  // namespace sb
