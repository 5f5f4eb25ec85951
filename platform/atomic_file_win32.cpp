#include "platform/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/temporary_names.h"
#include "platform/utf8_path.h"

namespace sb {
namespace {

constexpr int kNameTries = 16;

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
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

// Removes temporaries of ours for `target` that no writer holds. A writer
// keeps its temporary open, sharing nothing but deletion, until it has been
// moved into place; an exclusive open of a leftover therefore succeeds only
// when its writer died, and that open deletes it as it closes.
// The folder is listed with the system's calls: std::filesystem's iterator
// would bring the C++ library's file streams into the program.
void remove_leftovers(const std::filesystem::path& target) {
  const std::filesystem::path folder = folder_of(target);
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::filesystem::path name(found.cFileName);
    if (!is_temporary_name_of(target, path_utf8(name))) continue;
    const HANDLE leftover = ::CreateFileW((folder / name).c_str(), DELETE, 0, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (leftover != INVALID_HANDLE_VALUE) ::CloseHandle(leftover);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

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

Status write_via_temporary(const std::filesystem::path& target,
                           std::span<const unsigned char> bytes, const FileCommitFn& commit) {
  remove_leftovers(target);
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD old = ::GetFileAttributesW(target.c_str());
  if (old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0)
    attributes = old & kKeptAttributes;
  std::filesystem::path temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kNameTries && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder_of(target) / utf8_path(temporary_name(target, random_temporary_token()));
    // Open until the commit, so that no other writer takes it for a
    // leftover; delete sharing lets the commit move it meanwhile.
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                         attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE)
    return system_failure("write " + path_utf8(target), static_cast<int>(::GetLastError()));
  const char* step = "write ";
  bool ok = write_all(file, bytes) && ::FlushFileBuffers(file);
  if (ok) {
    step = "move into place ";
    ::SetLastError(0);
    ok = commit(temporary, target);
  }
  const DWORD error = ::GetLastError();
  if (!ok) ::DeleteFileW(temporary.c_str());  // deleted once the handle below closes
  ::CloseHandle(file);
  if (!ok) return system_failure(step + path_utf8(target), static_cast<int>(error));
  return Status::success();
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
