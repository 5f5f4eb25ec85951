// Where the remote listens: the loopback address and this machine's
// addresses on the local network, each by itself, never a wildcard
// (0.0.0.0 would take in an address the internet can reach).
//
// Local means the private ranges (10/8, 172.16/12, 192.168/16) and IPv4
// link-local (169.254/16). Carrier-grade NAT (100.64/10) is not: other
// customers of the provider share it. IPv6 is left out: Debian's civetweb is
// built without it, and IPv6 addresses are often public.
//
// Thread rules: plain functions; the system is asked afresh at each call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

inline constexpr const char* kLoopbackAddress = "127.0.0.1";

// Is this dotted IPv4 text an address of the local network (not loopback)?
bool is_local_network_address(std::string_view ipv4);

// Loopback first, then the local-network ones among `interface_addresses`
// (dotted IPv4 texts), each once, in their order.
std::vector<std::string> listening_addresses(const std::vector<std::string>& interface_addresses);

// The IPv4 addresses of this machine's interfaces that are up
// (linux/local_addresses_linux.cpp, win32/local_addresses_win32.cpp).
std::vector<std::string> interface_addresses();

}  // namespace sb
