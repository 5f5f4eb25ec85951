#include "hotkeys/win32/async_key_sampler.h"

#include <windows.h>

namespace sb {

void AsyncKeySampler::sample(KeyStateSnapshot& out) {
  out[0] = 0;
  for (int code = 1; code < static_cast<int>(out.size()); ++code)
    out[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(::GetAsyncKeyState(code));
}

}  // namespace sb
