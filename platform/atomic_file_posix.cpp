#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/temporary_names.h"
#include "platform/utf8_path.h"

namespace sb {
namespace {

constexpr int kNameTries = 16;
// Where a file system has no locks, a leftover is one no writer has touched
// for this long: a write takes well under a second.
constexpr std::time_t kUnlockedLeftoverAge = 60 * 60;
constexpr int kMaxLinkHops = 40;

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool write_all(int fd, std::span<const unsigned char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; best effort.
void sync_folder(const std::filesystem::path& target) {
  const int fd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM ||
         error == ENOTSUP;
}

// The file a chain of symbolic links ends at (it need not exist); the target
// itself when it is no link.
std::filesystem::path through_links(std::filesystem::path target) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) return target;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;  // a loop: the write fails at the end of it, as any open would
}

// Removes temporaries of ours for `target` that no writer holds: a writer
// keeps a lock on its temporary from creation until it has been moved into
// place, so one that can be locked was left by a process that died.
void remove_leftovers(const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder_of(target), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::path path = it->path();
    if (!is_temporary_name_of(target, path.filename().string())) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held;
    struct stat named;
    bool abandoned = false;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) abandoned = true;
      else if (errno != EWOULDBLOCK && errno != EINTR)
        abandoned = std::time(nullptr) - held.st_mtime > kUnlockedLeftoverAge;
    }
    // Still the file that was judged, not a new one of the same name.
    if (abandoned && ::lstat(path.c_str(), &named) == 0 && same_file(held, named))
      ::unlink(path.c_str());
    ::close(fd);
  }
}

// An open temporary, locked, with its name beside the target.
struct Temporary {
  int fd = -1;
  std::filesystem::path name;
};

// Mode and content into a fresh temporary; a replaced file keeps its
// permissions.
bool fill(int fd, const std::filesystem::path& target, std::span<const unsigned char> bytes) {
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  return write_all(fd, bytes) && ::fsync(fd) == 0;
}

// Preferred: a file without a name while it is written, so that a crash
// during the write leaves nothing; linked under a fresh name once complete.
Temporary unnamed_temporary(const std::filesystem::path& target,
                            std::span<const unsigned char> bytes) {
  const int fd = ::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return {};
  ::flock(fd, LOCK_EX | LOCK_NB);  // nobody else can reach it yet
  if (fill(fd, target, bytes)) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int i = 0; i < kNameTries; ++i) {
      const auto name = folder_of(target) / temporary_name(target, random_temporary_token());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return {fd, name};
      if (errno == EEXIST) continue;
      // No /proc: linking by descriptor needs a right that few processes have.
      if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return {fd, name};
      if (errno != EEXIST) break;
    }
  }
  ::close(fd);
  return {};
}

// Otherwise: a fresh random name, created exclusively.
Temporary named_temporary(const std::filesystem::path& target,
                          std::span<const unsigned char> bytes) {
  for (int i = 0; i < kNameTries; ++i) {
    const auto name = folder_of(target) / temporary_name(target, random_temporary_token());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    // Between the create and the lock another copy's clean-up may have taken
    // the file: then it is gone (or going) from that name, and we draw again.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool lost = !locked && (errno == EWOULDBLOCK || errno == EINTR);
    struct stat mine;
    struct stat named;
    if (lost || ::fstat(fd, &mine) != 0 || ::lstat(name.c_str(), &named) != 0 ||
        !same_file(mine, named)) {
      ::close(fd);
      continue;
    }
    if (fill(fd, target, bytes)) return {fd, name};
    ::unlink(name.c_str());
    ::close(fd);
    return {};
  }
  return {};
}

}  // namespace

Status write_via_temporary(const std::filesystem::path& target_or_link,
                           std::span<const unsigned char> bytes, const FileCommitFn& commit) {
  const std::filesystem::path target = through_links(target_or_link);
  remove_leftovers(target);
  Temporary temporary = unnamed_temporary(target, bytes);
  if (temporary.fd < 0) temporary = named_temporary(target, bytes);
  if (temporary.fd < 0) return system_failure("write " + path_utf8(target), errno);
  // The lock is held until the temporary is in place or gone.
  errno = 0;
  const bool ok = commit(temporary.name, target);
  const int error = errno;
  if (!ok) ::unlink(temporary.name.c_str());
  ::close(temporary.fd);
  if (!ok) return system_failure("move into place " + path_utf8(target), error);
  sync_folder(target);
  return Status::success();
}

bool commit_replacing(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

bool commit_if_absent(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (!unsupported(errno)) return false;  // EEXIST above all: leave the existing file alone
  // File systems without the no-replace rename: a hard link fails on an existing name too.
  if (::link(temporary.c_str(), target.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return true;
  }
  if (!unsupported(errno)) return false;
  // Neither is available (e.g. FAT): check, then rename. A second copy racing
  // here writes the very same bytes.
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) return false;
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace sb
