// The system's random source on Linux: getrandom(2), which blocks only until
// the kernel's pool was first seeded.
#include <sys/random.h>

#include <cerrno>
#include <cstddef>

#include "remote/random_source.h"

namespace sb {
namespace {

class GetrandomSource final : public RandomSource {
 public:
  Status fill(std::span<unsigned char> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = getrandom(bytes.data() + done, bytes.size() - done, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return system_failure("read the system's random source", errno);
      }
      done += static_cast<std::size_t>(n);
    }
    return Status::success();
  }
};

}  // namespace

RandomSource& RandomSource::system() {
  static GetrandomSource* source =
      new GetrandomSource;  // never destroyed: threads may outlive exit
  return *source;
}

}  // namespace sb
