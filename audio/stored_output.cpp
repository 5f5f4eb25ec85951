#include "audio/stored_output.h"

#include <cstdio>

#include "audio/output_device_selector.h"

namespace sb {
namespace {

constexpr std::string_view kNamedPrefix = "1,output=";

bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool kept_as_is(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) return c == ' ';
  return c != '%' && c != ',' && c != '"' && c != ';' && c != '#' && c != '\\';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A %XX that is not one stays as it was.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

StoredOutput parse_stored_output(std::string_view text) {
  StoredOutput stored;
  const std::string_view value = trimmed(text);
  if (value.empty()) return stored;
  if (value == kVirtualMicSetting) {
    stored.kind = StoredOutput::Kind::virtual_mic;
    return stored;
  }
  if (value.substr(0, kNamedPrefix.size()) == kNamedPrefix && value.size() > kNamedPrefix.size()) {
    std::string_view rest = value.substr(kNamedPrefix.size());
    int occurrence = 0;
    if (const auto comma = rest.rfind(','); comma != std::string_view::npos) {
      const std::int32_t k = parse_device_number(rest.substr(comma + 1));
      occurrence = k >= 2 ? k - 1 : 0;
      rest = rest.substr(0, comma);
    }
    stored.kind = StoredOutput::Kind::named;
    stored.output = {decoded(rest), occurrence};
    return stored;
  }
  stored.kind = StoredOutput::Kind::number;
  stored.number = parse_device_number(value);
  return stored;
}

std::string stored_output_text(const OutputName& output) {
  std::string text(kNamedPrefix);
  const std::string& name = output.name;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // Blanks at the ends would be lost to the INI reader.
    const bool at_an_end = i == 0 || i + 1 == name.size();
    if (kept_as_is(byte) && !(byte == ' ' && at_an_end)) {
      text.push_back(name[i]);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      text += escaped;
    }
  }
  if (output.occurrence > 0) text += "," + std::to_string(output.occurrence + 1);
  return text;
}

}  // namespace sb
