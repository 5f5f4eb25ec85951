#include "remote/rate_limiter.h"

#include <algorithm>

namespace sb {

bool RateLimiter::admit(std::string_view client, Clock::time_point now) {
  auto it = std::find_if(buckets_.begin(), buckets_.end(),
                         [&](const Bucket& b) { return b.client == client; });
  if (it == buckets_.end()) {
    if (buckets_.size() >= most_clients_ && !buckets_.empty()) {
      auto oldest =
          std::min_element(buckets_.begin(), buckets_.end(),
                           [](const Bucket& a, const Bucket& b) { return a.last < b.last; });
      buckets_.erase(oldest);
    }
    buckets_.push_back({std::string(client), burst_, now});
    it = buckets_.end() - 1;
  }
  std::chrono::duration<double> elapsed = now - it->last;
  if (elapsed.count() > 0) {
    it->tokens = std::min(burst_, it->tokens + elapsed.count() * per_second_);
    it->last = now;
  }
  if (it->tokens < 1.0) return false;
  it->tokens -= 1.0;
  return true;
}

}  // namespace sb
