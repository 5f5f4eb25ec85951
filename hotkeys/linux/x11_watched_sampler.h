#pragma once
// The X11 sampler with its connection watched by the calling thread's Qt
// event loop: a tick at rest then makes no system call at all, and the loop
// wakes for the connection only when the server sends a key event, which it
// passes on to the change listener.

#include <QSocketNotifier>

#include <memory>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/linux/x11_sampler.h"

namespace sb {

class X11WatchedSampler final : public KeyboardSampler {
 public:
  // Without a QCoreApplication, or without raw key events, nothing is
  // watched and the sampler works as it is.
  explicit X11WatchedSampler(std::unique_ptr<X11Sampler> sampler);
  void sample(KeyStateSnapshot& out) override;
  void watch_changes(std::function<void()> on_change) override;
  bool reports_changes() const override { return notifier_ != nullptr; }

 private:
  void changed();

  std::unique_ptr<X11Sampler> sampler_;
  std::unique_ptr<QSocketNotifier> notifier_;  // before the connection goes
  std::function<void()> on_change_;
  bool change_queued_ = false;
};

}  // namespace sb
