#include "hotkeys/linux/x11_watched_sampler.h"

#include <QCoreApplication>

namespace sb {

X11WatchedSampler::X11WatchedSampler(std::unique_ptr<X11Sampler> sampler)
    : sampler_(std::move(sampler)) {
  if (QCoreApplication::instance() == nullptr) return;
  const int fd = sampler_->watch_connection();
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [sampler = sampler_.get()] { sampler->on_readable(); });
}

}  // namespace sb
