#include "remote/remote_settings.h"

#include <charconv>

namespace sb {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_usable_remote_port(long long port) { return port >= kLowestRemotePort && port <= 65535; }

RemoteSettings remote_settings_from(std::string_view enabled, std::string_view port) {
  RemoteSettings settings;
  settings.enabled = trimmed(enabled) == "1";
  port = trimmed(port);
  long long value = 0;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (error == std::errc() && end == port.data() + port.size() && is_usable_remote_port(value)) {
    settings.port = static_cast<std::uint16_t>(value);
  }
  return settings;
}

std::string enabled_text(bool enabled) { return enabled ? "1" : "0"; }

std::string port_text(std::uint16_t port) { return std::to_string(port); }

}  // namespace sb
