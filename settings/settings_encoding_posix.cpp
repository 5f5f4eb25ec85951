#include "settings/settings_encoding.h"

namespace sb {

// The file is UTF-8, as every text on this platform.
std::string settings_text_from_file(std::string_view bytes) { return std::string(bytes); }
std::string settings_text_to_file(std::string_view text) { return std::string(text); }
std::string_view settings_new_line() { return "\n"; }

}  // namespace sb
