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
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t n = getrandom(bytes.data() + done, bytes.size() - done, 0);
      if (n >= 0) {
        done += static_cast<std::size_t>(n);
      } else if (errno != EINTR) {
        return system_failure("read the system's random source", errno);
      }
    }
    return Status::success();
  }
};

}  // namespace

RandomSource& RandomSource::system() {
  static GetrandomSource source;  // stateless: nothing to lose when it goes at exit
  return source;
}

}  // namespace sb
