#pragma once
// The kernel calls behind the evdev sampler, as a seam: the real one on
// /dev/input (inotify, open, EVIOCGBIT, EVIOCGKEY), a fake in tests.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace sb {

// Key bits of codes 0..255, bit n of byte n/8 set = key n down.
using EvdevKeyBits = std::array<unsigned char, 32>;

class EvdevSystem {
 public:
  enum class Opened { keyboard, not_keyboard, refused, failed };

  virtual ~EvdevSystem() = default;
  // A failure when the folder cannot be read.
  virtual Status folder_readable() = 0;
  // The device files ("event*") in the folder now, as full paths.
  virtual std::vector<std::string> device_paths() = 0;
  // Opens `path`; `fd` is set and kept only for a keyboard.
  virtual Opened open_device(const std::string& path, int& fd) = 0;
  // False when the device no longer answers (unplugged).
  virtual bool read_keys(int fd, EvdevKeyBits& bits) = 0;
  virtual void close_device(int fd) = 0;
  // True when device files were added, removed or changed their access
  // since the last call. Never blocks.
  virtual bool folder_changed() = 0;
  // A descriptor that becomes readable when folder_changed() would say so;
  // -1 when there is none to watch.
  virtual int folder_watch() const { return -1; }
  // Reads the events waiting on a device without blocking and sets in
  // `pressed` the keys they pressed.
  virtual void drain(int fd, EvdevKeyBits& pressed) {
    (void)fd;
    (void)pressed;
  }
};

std::unique_ptr<EvdevSystem> linux_evdev_system(const std::string& folder);

}  // namespace sb
