// This machine's IPv4 interface addresses on Windows: GetAdaptersAddresses,
// the adapters that are up. iphlpapi.dll is no KnownDLL, so it is bound at
// run time from the system folder rather than imported.
#include <winsock2.h>

#include <iphlpapi.h>

#include <string>
#include <vector>

#include "platform/win32/system_library.h"
#include "remote/local_addresses.h"

namespace sb {
namespace {

using GetAdaptersAddressesFn = ULONG(WINAPI*)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);

std::string dotted(const sockaddr_in& in) {
  const auto* b = reinterpret_cast<const unsigned char*>(&in.sin_addr);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

}  // namespace

std::vector<std::string> interface_addresses() {
  std::vector<std::string> addresses;
  static const GetAdaptersAddressesFn get_adapters = win32::system_function<GetAdaptersAddressesFn>(
      win32::load_system_library(L"iphlpapi.dll"), "GetAdaptersAddresses");
  if (get_adapters == nullptr) return addresses;  // then only loopback is listened on
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  // The list's size is known only by asking; an adapter may come between two asks.
  // ULONGLONGs: IP_ADAPTER_ADDRESSES holds 64-bit members.
  std::vector<ULONGLONG> buffer;
  ULONG size = 16 * 1024;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.assign(size / sizeof(ULONGLONG) + 1, 0);
    auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    result = get_adapters(AF_INET, flags, nullptr, first, &size);
  }
  if (result != NO_ERROR) return addresses;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp) continue;
    for (IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const SOCKADDR* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      addresses.push_back(dotted(*reinterpret_cast<const sockaddr_in*>(address)));
    }
  }
  return addresses;
}

}  // namespace sb
