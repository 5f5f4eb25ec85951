#include "app/raw_stderr.h"

#include <io.h>

namespace sb {

void write_raw_stderr(std::string_view text) {
  while (!text.empty()) {
    const int n = ::_write(2, text.data(), static_cast<unsigned>(text.size()));
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace sb
