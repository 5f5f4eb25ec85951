// The fatal path's write to the standard error: straight to the descriptor,
// with no stream buffer that _Exit could lose. Any thread; a failed write
// stops silently (there is nowhere left to tell).
#pragma once

#include <string_view>

namespace sb {

void write_raw_stderr(std::string_view text);

}  // namespace sb
