#include "hotkeys/win32/foreground_elevation_win32.h"

#include <vector>

namespace sb {
namespace {

// The integrity level of a token: the last sub-authority of its label's SID.
DWORD token_integrity(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  if (size == 0) return 0;
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) return 0;
  const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
  const UCHAR count = *::GetSidSubAuthorityCount(label->Label.Sid);
  return count == 0 ? 0 : *::GetSidSubAuthority(label->Label.Sid, count - 1u);
}

class SystemForegroundProbe final : public ForegroundProbe {
 public:
  ForegroundFacts foreground() override {
    ForegroundFacts facts;
    const HWND window = ::GetForegroundWindow();
    if (window == nullptr) return facts;
    facts.window = true;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == ::GetCurrentProcessId()) {
      facts.ours = true;
      return facts;
    }
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
      facts.denied = ::GetLastError() == ERROR_ACCESS_DENIED;
      return facts;
    }
    HANDLE token = nullptr;
    if (::OpenProcessToken(process, TOKEN_QUERY, &token)) {
      facts.integrity = token_integrity(token);
      ::CloseHandle(token);
    } else {
      facts.denied = ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    ::CloseHandle(process);
    return facts;
  }

  DWORD own_integrity() override {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return 0;
    const DWORD level = token_integrity(token);
    ::CloseHandle(token);
    return level;
  }
};

}  // namespace

std::unique_ptr<ForegroundProbe> system_foreground_probe() {
  return std::make_unique<SystemForegroundProbe>();
}

bool keys_out_of_reach(const ForegroundFacts& facts, DWORD own_integrity) {
  if (!facts.window || facts.ours) return false;
  if (facts.denied) return true;
  // Unread on either side: no sign of a higher level.
  return facts.integrity != 0 && own_integrity != 0 && facts.integrity > own_integrity;
}

bool ElevatedForegroundNotice::check() {
  if (told_) return false;
  if (!own_read_) {
    own_ = probe_.own_integrity();
    own_read_ = true;
  }
  told_ = keys_out_of_reach(probe_.foreground(), own_);
  return told_;
}

}  // namespace sb
