// The little JSON the remote speaks: strings written with their escapes, and
// the one body it reads, an object with one integer member.
//
// Thread rules: plain functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sb {

// `text` (UTF-8) as a JSON string, quotes included.
std::string json_string(std::string_view text);

// The integer of `body` when it is exactly one object with the one member
// `name` holding an integer of at most 9 digits ({"slider": 37}); blanks
// anywhere JSON allows them. Anything else: nothing.
std::optional<long> json_integer_member(std::string_view body, std::string_view name);

}  // namespace sb
