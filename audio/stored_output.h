// The stored pick's text (配置.ini, [设置] 通道=): a device number, the
// virtual microphone's "1,virtual-mic", or a named output "1,output=NAME"
// ("1,output=NAME,K" for the K-th of outputs that share a name, K from 2).
//
// The number comes first so that a reader that takes only the number keeps
// working; a named pick stores 1, the default output, never the number the
// output has now (the numbers move when outputs come and go, and a reader
// that ignores the name would open another output). The name is UTF-8 with
// every byte outside printable ASCII, and '%', ',', '"', ';', '#', '\',
// written as %XX: the text is ASCII whatever the name, so no code page can
// change it, and blanks or quotes at its ends cannot be lost to the INI
// reader.
//
// Thread rules: plain functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

// An output known by its name and its place among the outputs of that name
// (0 for the first), as the engine lists it.
struct OutputName {
  std::string name;
  int occurrence = 0;
  bool operator==(const OutputName&) const = default;
};

struct StoredOutput {
  enum class Kind { nothing, number, virtual_mic, named };
  Kind kind = Kind::nothing;  // nothing: no text stored
  std::int32_t number = 0;    // for Kind::number
  OutputName output;          // for Kind::named
};

StoredOutput parse_stored_output(std::string_view text);
std::string stored_output_text(const OutputName& output);

}  // namespace sb
