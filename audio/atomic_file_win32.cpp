#include "audio/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace sb {
namespace {

std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::wstring name = L"." + target.filename().wstring() + L"." +
                      std::to_wstring(::GetCurrentProcessId()) + L"." +
                      std::to_wstring(counter.fetch_add(1)) + L".tmp";
  return target.parent_path() / name;
}

bool write_all(HANDLE file, std::span<const unsigned char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

// Attributes a replaced file keeps (the counterpart of its permission bits).
// Read-only is left out: the temporary must stay deletable should the move fail.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A reader or a virus scanner holding the target open without delete sharing
// makes the move fail for a moment; a few quick retries ride that out.
bool move_file(const std::filesystem::path& from, const std::filesystem::path& to, DWORD flags) {
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = ::GetLastError();
    if (attempt == 4 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
                         error != ERROR_LOCK_VIOLATION))
      return false;
    ::Sleep(5);
  }
}

}  // namespace

bool write_via_temporary(const std::filesystem::path& target,
                         std::span<const unsigned char> bytes, const FileCommitFn& commit) {
  const std::filesystem::path temporary = temporary_beside(target);
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD old = ::GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0)
    attributes = old & kKeptAttributes;
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = write_all(file, bytes);
  ok = ::FlushFileBuffers(file) && ok;
  ok = ::CloseHandle(file) && ok;
  ok = ok && commit(temporary, target);
  if (!ok) {
    ::DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

bool commit_replacing(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  return move_file(temporary, target, MOVEFILE_REPLACE_EXISTING);
}

bool commit_if_absent(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists,
  // in one step: a second copy racing here leaves the first one's file.
  return move_file(temporary, target, 0);
}

}  // namespace sb
