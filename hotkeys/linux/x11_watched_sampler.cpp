#include "hotkeys/linux/x11_watched_sampler.h"

#include <QCoreApplication>
#include <QTimer>

namespace sb {

X11WatchedSampler::X11WatchedSampler(std::unique_ptr<X11Sampler> sampler)
    : sampler_(std::move(sampler)) {
  if (QCoreApplication::instance() == nullptr) return;
  const int fd = sampler_->watch_connection();
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    if (sampler_->on_readable()) changed();
  });
}

void X11WatchedSampler::watch_changes(std::function<void()> on_change) {
  on_change_ = std::move(on_change);
}

void X11WatchedSampler::sample(KeyStateSnapshot& out) {
  sampler_->sample(out);
  // Events that came in with the query's reply, or a press already over,
  // would wake nobody: ask for one more sample from the event loop.
  if (notifier_ && sampler_->stale() && !change_queued_) {
    change_queued_ = true;
    QTimer::singleShot(0, notifier_.get(), [this] {
      change_queued_ = false;
      changed();
    });
  }
}

void X11WatchedSampler::changed() {
  if (on_change_) on_change_();
}

}  // namespace sb
