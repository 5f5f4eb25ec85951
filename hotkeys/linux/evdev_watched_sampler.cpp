/*
 * Keeps a QSocketNotifier for each descriptor the wrapped sampler reports, so that readable data
 * goes to the sampler first and to the change listener second. The set is brought up to date after
 * construction and after each sample.
 */
#include "hotkeys/linux/evdev_watched_sampler.h"

#include <QCoreApplication>

#include <set>

namespace sb {

EvdevWatchedSampler::EvdevWatchedSampler(std::unique_ptr<EvdevSampler> sampler)
    : sampler_(std::move(sampler)) {
  watching_ = QCoreApplication::instance() != nullptr;
  watch_descriptors();
}

EvdevWatchedSampler::~EvdevWatchedSampler() {
  notifiers_.clear();  // before the sampler closes the descriptors
}

void EvdevWatchedSampler::sample(KeyStateSnapshot& out) {
  sampler_->sample(out);
  watch_descriptors();
}

void EvdevWatchedSampler::watch_changes(std::function<void()> on_change) {
  on_change_ = std::move(on_change);
}

void EvdevWatchedSampler::watch_descriptors() {
  if (!watching_) return;
  const std::vector<int> wanted = sampler_->watched_descriptors();
  const std::set<int> now(wanted.begin(), wanted.end());
  // With notifiers on 5 and 7 and descriptors 7 and 9 wanted, 5 is erased here, 7 keeps its
  // notifier and 9 gets one below.
  for (auto it = notifiers_.begin(); it != notifiers_.end();) {
    it = now.count(it->first) != 0 ? std::next(it) : notifiers_.erase(it);
  }
  for (int fd : wanted) {
    if (notifiers_.count(fd) != 0) continue;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this, fd] {
      sampler_->on_readable(fd);
      if (on_change_) on_change_();
    });
    notifiers_.emplace(fd, std::move(notifier));
  }
}

}  // namespace sb
