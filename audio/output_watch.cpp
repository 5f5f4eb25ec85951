#include "audio/output_watch.h"

#include <optional>
#include <utility>

namespace sb {

OutputWatch::OutputWatch(std::function<OutputListing()> take,
                         std::function<void(OutputListing)> changed,
                         std::chrono::milliseconds period)
    : take_(std::move(take)),
      changed_(std::move(changed)),
      period_(period),
      thread_([this] { run(); }) {}

OutputWatch::~OutputWatch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_asked_.notify_all();
  thread_.join();
}

void OutputWatch::run() {
  std::optional<OutputListing> last;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    OutputListing now = take_();
    if (!last || now != *last) {
      last = now;
      changed_(std::move(now));
    }
    lock.lock();
    stop_asked_.wait_for(lock, period_, [this] { return stopping_; });
  }
}

}  // namespace sb
