// The secret's file on Windows. It lives in the user's roaming application
// data folder, whose ACL lets in only this user (and SYSTEM and the
// administrators, who can read anything of the user's anyway); the file and
// its temporary inherit that ACL, so no copy of the secret is ever readable
// by other users, as the 0600 mode ensures on Linux. Written through a
// temporary that is flushed and moved over the old file (platform's atomic
// writer, MoveFileExW written through); read without following a reparse
// point: a link or junction put in its place is not trusted, and the new
// secret then replaces the link itself, not what it points at.
#include <windows.h>

#include <string>

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"
#include "remote/secret_store.h"

namespace sb {
namespace {

constexpr DWORD kMostBytes = 512;

class Win32SecretStore final : public SecretStore {
 public:
  Status read(const std::filesystem::path& file, std::string* text, bool* absent,
              bool* private_to_user) override {
    *absent = false;
    *private_to_user = false;
    text->clear();
    const std::string what = "read " + path_utf8(file);
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      *absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      return system_failure(what, static_cast<int>(error));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(handle);
      return system_failure(what, static_cast<int>(error));
    }
    const DWORD odd = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    *private_to_user = (info.dwFileAttributes & odd) == 0;
    if (!*private_to_user) {
      ::CloseHandle(handle);
      return Status::success();
    }
    char buffer[kMostBytes];
    DWORD n = 0;
    while (text->size() < kMostBytes) {
      if (!::ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return system_failure(what, static_cast<int>(error));
      }
      if (n == 0) break;
      text->append(buffer, n);
    }
    ::CloseHandle(handle);
    return Status::success();
  }

  Status write(const std::filesystem::path& file, const std::string& text) override {
    if (!file.parent_path().empty()) {
      Status made = Platform::system().create_directories(file.parent_path());
      if (!made.ok()) return Status::failure("write " + path_utf8(file), made.code, made.why);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return write_via_temporary(file, {bytes, text.size()}, commit_replacing);
  }
};

}  // namespace

SecretStore& SecretStore::system() {
  static SecretStore& store = *new Win32SecretStore;  // never destroyed: threads may outlive exit
  return store;
}

}  // namespace sb
