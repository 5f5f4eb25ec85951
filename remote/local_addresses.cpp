#include "remote/local_addresses.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace sb {
namespace {

std::optional<std::array<unsigned, 4>> octets(std::string_view text) {
  std::array<unsigned, 4> parts{};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    if (p == end || *p < '0' || *p > '9') return std::nullopt;
    auto [next, error] = std::from_chars(p, end, parts[static_cast<std::size_t>(i)]);
    if (error != std::errc() || parts[static_cast<std::size_t>(i)] > 255 || next - p > 3) {
      return std::nullopt;
    }
    p = next;
  }
  if (p != end) return std::nullopt;
  return parts;
}

}  // namespace

bool is_local_network_address(std::string_view ipv4) {
  std::optional<std::array<unsigned, 4>> o = octets(ipv4);
  if (!o) return false;
  unsigned a = (*o)[0], b = (*o)[1];
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
         (a == 169 && b == 254);
}

std::vector<std::string> listening_addresses(const std::vector<std::string>& interface_addresses) {
  std::vector<std::string> addresses{kLoopbackAddress};
  for (const std::string& address : interface_addresses) {
    if (is_local_network_address(address) &&
        std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
      addresses.push_back(address);
    }
  }
  return addresses;
}

}  // namespace sb
