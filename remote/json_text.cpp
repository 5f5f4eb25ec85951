#include "remote/json_text.h"

#include <cstdio>

namespace sb {
namespace {

void skip_blanks(std::string_view& s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
}

bool take(std::string_view& s, char c) {
  skip_blanks(s);
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::optional<long> json_integer_member(std::string_view body, std::string_view name) {
  std::string_view s = body;
  if (!take(s, '{') || !take(s, '"')) return std::nullopt;
  if (s.substr(0, name.size()) != name) return std::nullopt;
  s.remove_prefix(name.size());
  if (s.empty() || s.front() != '"') return std::nullopt;
  s.remove_prefix(1);
  if (!take(s, ':')) return std::nullopt;
  skip_blanks(s);
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  long value = 0;
  int digits = 0;
  while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
    if (++digits > 9) return std::nullopt;
    value = value * 10 + (s.front() - '0');
    s.remove_prefix(1);
  }
  if (digits == 0) return std::nullopt;
  if (!take(s, '}')) return std::nullopt;
  skip_blanks(s);
  if (!s.empty()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace sb
