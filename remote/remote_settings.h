// The remote's settings: on or off, and the port, in 配置.ini's section
// [远程] (never [设置], which keeps its one key):
//
//   [远程]
//   开启=0        1 = on; anything else is off (the default)
//   端口=48290    1024..65535; anything else is the default port
//
// These are the pure halves: the texts to write and what a text read means.
// The board reads and writes them with the settings file's own functions
// (settings/settings_file.h), key by key.
//
// Thread rules: plain functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

inline constexpr const char* kRemoteSection = "远程";
inline constexpr const char* kRemoteEnabledKey = "开启";
inline constexpr const char* kRemotePortKey = "端口";
inline constexpr std::uint16_t kDefaultRemotePort = 48290;
inline constexpr std::uint16_t kLowestRemotePort = 1024;

struct RemoteSettings {
  bool enabled = false;
  std::uint16_t port = kDefaultRemotePort;
  bool operator==(const RemoteSettings&) const = default;
};

// The settings the two values read from [远程] give (an absent key reads as "").
RemoteSettings remote_settings_from(std::string_view enabled_text, std::string_view port_text);
std::string enabled_text(bool enabled);
std::string port_text(std::uint16_t port);
// A port the host may choose: kLowestRemotePort..65535.
bool is_usable_remote_port(long long port);

}  // namespace sb
