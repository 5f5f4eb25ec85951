// RateLimiter: a token bucket per client address. Each request takes one
// token; a bucket holds at most `burst` and refills `per_second` tokens a
// second; a request that finds it empty is refused (429). It remembers at
// most `clients` addresses; when full, the one heard from longest ago is
// forgotten (a forgotten client starts full, which it nearly always is).
//
// Thread rules: none inside; RemoteApi calls it under its own mutex.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double burst, double per_second, std::size_t clients)
      : burst_(burst), per_second_(per_second), most_clients_(clients) {}

  // Takes a token from `client`'s bucket at time `now`; false when it is empty.
  bool admit(std::string_view client, Clock::time_point now);

 private:
  struct Bucket {
    std::string client;
    double tokens;
    Clock::time_point last;
  };
  double burst_, per_second_;
  std::size_t most_clients_;
  std::vector<Bucket> buckets_;  // few clients: a list beats a map
};

}  // namespace sb
