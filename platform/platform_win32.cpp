#include "platform/platform.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdint>
#include <string>

#include "platform/atomic_file.h"
#include "platform/temporary_names.h"
#include "platform/utf8_path.h"
#include "platform/win32/wide_text.h"

namespace sb {
namespace {

Status last_error(std::string what) {
  return system_failure(std::move(what), static_cast<int>(::GetLastError()));
}

// The known folder, else its environment variable (older systems, odd
// profiles); empty with neither.
std::filesystem::path known_folder(const KNOWNFOLDERID& id, const wchar_t* variable) {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
    folder = std::filesystem::path(path);
  ::CoTaskMemFree(path);
  if (folder.is_absolute()) return folder;
  std::wstring buffer(32768, L'\0');
  const DWORD n =
      ::GetEnvironmentVariableW(variable, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  buffer.resize(n);
  folder = std::filesystem::path(buffer);
  return folder.is_absolute() ? folder : std::filesystem::path();
}

// No entry of that name: the error says so.
bool names_nothing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME || error == ERROR_BAD_NETPATH ||
         error == ERROR_BAD_NET_NAME;
}

// `dir` and its missing parents, the outermost first; `what` names the
// whole request in a failure.
Status make_folders(const std::filesystem::path& dir, const std::string& what) {
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Status::success();
    return system_failure(what, ERROR_ALREADY_EXISTS);  // a file of that name
  }
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir) {
    if (Status made = make_folders(parent, what); !made.ok()) return made;
  }
  if (::CreateDirectoryW(dir.c_str(), nullptr)) return Status::success();
  const DWORD error = ::GetLastError();
  // Made meanwhile by someone else (or the same folder with a trailing separator).
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD now = ::GetFileAttributesW(dir.c_str());
    if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return Status::success();
  }
  return system_failure(what, static_cast<int>(error));
}

// The rest of an open file; a failure with GetLastError's code.
Result<std::string> read_rest(HANDLE file, const std::string& what) {
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return last_error(what);
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

class Win32Platform final : public Platform {
 public:
  std::filesystem::path executable_directory() override {
    // Wide throughout: the folder may have Chinese letters in its name. The
    // buffer grows until the whole path fits (long paths exceed MAX_PATH).
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n =
          ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return {};
      if (n < buffer.size()) {
        buffer.resize(n);
        return std::filesystem::path(buffer).parent_path();
      }
      if (buffer.size() >= 32768) return {};
      buffer.resize(buffer.size() * 2);
    }
  }

  Status enter_directory(const std::filesystem::path& dir) override {
    if (::SetCurrentDirectoryW(dir.c_str())) return Status::success();
    return last_error("enter " + path_utf8(dir));
  }

  Status load_library(const std::filesystem::path& path, void** library) override {
    // No "cannot find" dialog from the system: a missing library is the
    // program's own fatal error.
    DWORD old_mode = 0;
    const bool quiet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_mode) != 0;
    // Wide path: the program's folder may have any name. What a library of
    // a full path imports comes from the system folder only, never from the
    // folder it lies in (where another program's DLL may have been put);
    // without the flags (Windows 7 lacking KB2533623) its own folder comes
    // first, as before.
    const DWORD from_system = path.has_root_directory() ? LOAD_LIBRARY_SEARCH_SYSTEM32 : 0;
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, from_system);
    DWORD error = ::GetLastError();
    if (module == nullptr && from_system != 0 && error == ERROR_INVALID_PARAMETER) {
      module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      error = ::GetLastError();
    }
    if (quiet) ::SetThreadErrorMode(old_mode, nullptr);
    *library = reinterpret_cast<void*>(module);
    if (module != nullptr) return Status::success();
    return system_failure("load " + path_utf8(path), static_cast<int>(error));
  }

  void unload_library(void* library) override {
    if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
  }

  void* library_symbol(void* library, const char* name) override {
    const FARPROC fn = ::GetProcAddress(static_cast<HMODULE>(library), name);
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(fn));
  }

  Result<std::optional<std::string>> read_file(const std::filesystem::path& file) override {
    const std::string what = "read " + path_utf8(file);
    // Every sharing mode: a writer may move a new file over this one while
    // it is being read (the reader keeps the old one).
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return std::optional<std::string>();
      return system_failure(what, static_cast<int>(error));
    }
    Result<std::string> bytes = read_rest(handle, what);
    ::CloseHandle(handle);
    if (!bytes.ok()) return bytes.status();
    return std::move(bytes).value();
  }

  Status write_file(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                    FileCommit commit) override {
    return write_via_temporary(target, bytes,
                               commit == FileCommit::replace ? commit_replacing : commit_if_absent);
  }

  // Hidden and nothing else: read-only, system and archive are cleared.
  Status set_hidden_only(const std::filesystem::path& file) override {
    if (::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN)) return Status::success();
    return last_error("mark hidden " + path_utf8(file));
  }

  // With the system's calls rather than std::filesystem's operations, which
  // would bring the C++ library's file streams into the program.
  Status create_directories(const std::filesystem::path& dir) override {
    return make_folders(dir, "create " + path_utf8(dir));
  }

  // By creating a file, not by reading permissions: an access list, the
  // system's controlled-folder protection or a security product may each
  // refuse what the permissions seem to allow. The probe leaves nothing.
  bool can_create_files_in(const std::filesystem::path& dir) override {
    for (int attempt = 0; attempt < 4; ++attempt) {
      const auto probe =
          dir / utf8_path(temporary_name(dir / "write-probe", random_temporary_token()));
      const HANDLE file = ::CreateFileW(
          probe.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return true;
      }
      if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
  }

  // The entry itself (a link is not followed). One that cannot be looked at
  // for another reason is there.
  bool exists(const std::filesystem::path& entry) override {
    if (::GetFileAttributesW(entry.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return !names_nothing(::GetLastError());
  }

  std::filesystem::path user_folder(UserFolder which) override {
    if (which == UserFolder::settings) return known_folder(FOLDERID_RoamingAppData, L"APPDATA");
    return known_folder(FOLDERID_LocalAppData, L"LOCALAPPDATA");
  }
};

}  // namespace

Platform& Platform::system() {
  static Win32Platform platform;
  return platform;
}

std::string system_error_text(int code) {
  if (code == 0) return "failed";
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = n > 0 && text ? std::wstring(text, n) : std::wstring();
  ::LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.'))
    words.pop_back();
  if (words.empty()) return "system error";
  return win32::narrow(words);
}

}  // namespace sb
