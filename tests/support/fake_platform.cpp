#include "tests/support/fake_platform.h"

namespace sb {
namespace {

// UTF-8 with forward slashes on every platform, so logs compare alike.
std::string text(const std::filesystem::path& path) {
  // In C++20 u8string() yields char8_t, so the bytes are copied one by one into a plain string.
  const std::u8string utf8 = path.generic_u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace

std::vector<std::string> FakePlatform::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void FakePlatform::note(std::string what) {
  {
    std::lock_guard lock(mutex_);
    log_.push_back(what);
  }
  // Called after the lock is released, so an observer may call log() or exists() without
  // deadlocking on the non-recursive mutex.
  if (observer) observer(what);
}

Status FakePlatform::enter_directory(const std::filesystem::path& dir) {
  note("enter_directory(" + text(dir) + ")");
  if (folders.count(dir) == 0)
    return Status::failure("enter " + text(dir), kNoEntry, "no such folder");
  return Status::success();
}

// The handle points at the map's own entry; std::map nodes don't move, so it stays valid until
// that entry is erased. On failure it is null.
Status FakePlatform::load_library(const std::filesystem::path& path, void** library) {
  note("load_library(" + text(path) + ")");
  std::lock_guard lock(mutex_);
  const auto it = libraries.find(path);
  *library = it == libraries.end() ? nullptr : &it->second;
  if (*library) return Status::success();
  return Status::failure("load " + text(path), kNoEntry, "no such library");
}

void* FakePlatform::library_symbol(void* library, const char* name) {
  auto& symbols = static_cast<FakeLibrary*>(library)->symbols;
  const auto it = symbols.find(name);
  return it == symbols.end() ? nullptr : it->second;
}

Result<std::optional<std::string>> FakePlatform::read_file(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  const std::string what = "read " + text(file);
  if (folders.count(file) > 0) return Status::failure(what, kIsFolder, "is a folder");
  const auto it = files.find(file);
  if (it == files.end()) return std::optional<std::string>();
  if (unreadable.count(file) > 0) return Status::failure(what, kAccessDenied, "access denied");
  return std::optional<std::string>(it->second);
}

// The first failing check decides the error: missing folder, then read-only folder, then existing
// file. With only_if_absent, a second write to /board/a gives kExists and keeps the old bytes.
Status FakePlatform::write_file(const std::filesystem::path& target,
                                std::span<const unsigned char> bytes, FileCommit commit) {
  note("write_file(" + text(target) + ")");
  std::lock_guard lock(mutex_);
  const std::string what = "write " + text(target);
  if (folders.count(target.parent_path()) == 0)
    return Status::failure(what, kNoEntry, "no such folder");
  if (read_only.count(target.parent_path()) > 0)
    return Status::failure(what, kAccessDenied, "access denied");
  if (commit == FileCommit::only_if_absent && files.count(target) > 0)
    return Status::failure(what, kExists, "file exists");
  files[target] = std::string(bytes.begin(), bytes.end());
  // The write still reports success, so a caller learns of the loss only by looking for the file.
  if (removed_after_write.count(target) > 0) files.erase(target);
  return Status::success();
}

Status FakePlatform::set_hidden_only(const std::filesystem::path& file) {
  note("set_hidden_only(" + text(file) + ")");
  // exists() locks for itself, so the mutex must not be held here.
  if (!exists(file)) return Status::failure("mark hidden " + text(file), kNoEntry, "no such file");
  return Status::success();
}

Status FakePlatform::create_directories(const std::filesystem::path& dir) {
  note("create_directories(" + text(dir) + ")");
  std::lock_guard lock(mutex_);
  // Adds the folder and its ancestors: /a/b inserts /a/b and /a, then stops at the root, which is
  // its own parent and isn't inserted.
  for (auto p = dir; !p.empty() && p != p.parent_path(); p = p.parent_path()) folders.insert(p);
  return Status::success();
}

bool FakePlatform::can_create_files_in(const std::filesystem::path& dir) {
  std::lock_guard lock(mutex_);
  return folders.count(dir) > 0 && read_only.count(dir) == 0;
}

bool FakePlatform::exists(const std::filesystem::path& entry) {
  std::lock_guard lock(mutex_);
  return files.count(entry) > 0 || folders.count(entry) > 0;
}

std::filesystem::path FakePlatform::user_folder(UserFolder which) {
  const auto it = user_folders.find(which);
  return it == user_folders.end() ? std::filesystem::path() : it->second;
}

}  // namespace sb
