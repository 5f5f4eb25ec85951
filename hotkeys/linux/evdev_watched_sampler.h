#pragma once
// The evdev sampler with its keyboards and its folder watched by the calling
// thread's Qt event loop: a readable keyboard or a device file added or
// removed is a change, passed on to the change listener, so that the caller
// samples only when something happened.

#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/linux/evdev_sampler.h"

namespace sb {

class EvdevWatchedSampler final : public KeyboardSampler {
 public:
  // Without a QCoreApplication nothing is watched and the sampler works as it is.
  explicit EvdevWatchedSampler(std::unique_ptr<EvdevSampler> sampler);
  ~EvdevWatchedSampler() override;

  // Samples, then watches the keyboards open now.
  void sample(KeyStateSnapshot& out) override;
  void watch_changes(std::function<void()> on_change) override;
  bool reports_changes() const override { return watching_; }

 private:
  void watch_descriptors();

  std::unique_ptr<EvdevSampler> sampler_;
  std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
  std::function<void()> on_change_;
  bool watching_ = false;
};

}  // namespace sb
