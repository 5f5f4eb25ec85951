// RandomSource: bytes from the system's random source, for pairing secrets.
// Linux reads getrandom(2) (linux/random_source_linux.cpp), Windows
// BCryptGenRandom (win32/random_source_win32.cpp). Tests hand in a fake.
//
// Thread rules: fill() may be called from any thread.
#pragma once

#include <span>

#include "platform/status.h"

namespace sb {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // The system's source; lives for the whole process.
  static RandomSource& system();
  // Fills every byte, or says why it could not (then the bytes are no secret).
  virtual Status fill(std::span<unsigned char> bytes) = 0;
};

}  // namespace sb
