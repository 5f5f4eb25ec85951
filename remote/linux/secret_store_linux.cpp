// The secret's file on Linux: created 0600 by mkstemp beside its target,
// flushed, renamed over it, the folder flushed; read without following a
// link, and trusted only when this user owns it and nobody else may touch it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "remote/secret_store.h"

namespace sb {
namespace {

constexpr std::size_t kMostBytes = 512;

class PosixSecretStore final : public SecretStore {
 public:
  Status read(const std::filesystem::path& file, std::string* text, bool* absent,
              bool* private_to_user) override {
    *absent = false;
    *private_to_user = false;
    text->clear();
    const std::string what = "read " + file.string();
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      *absent = errno == ENOENT;
      return system_failure(what, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      int code = errno;
      ::close(fd);
      return system_failure(what, code);
    }
    *private_to_user =
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    char buffer[kMostBytes];
    ssize_t n = 0;
    while (text->size() < kMostBytes && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        int code = errno;
        ::close(fd);
        return system_failure(what, code);
      }
      text->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Status::success();
  }

  Status write(const std::filesystem::path& file, const std::string& text) override {
    const std::string what = "write " + file.string();
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return system_failure(what, ec.value());
    std::string temporary = file.string() + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600 from the start
    if (fd < 0) return system_failure(what, errno);
    auto fail = [&](int code) {
      ::close(fd);
      ::unlink(name.data());
      return system_failure(what, code);
    };
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
      int code = errno;
      ::unlink(name.data());
      return system_failure(what, code);
    }
    if (::rename(name.data(), file.c_str()) != 0) {
      int code = errno;
      ::unlink(name.data());
      return system_failure(what, code);
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      int synced = ::fsync(dir);
      int code = errno;
      ::close(dir);
      if (synced != 0) return system_failure(what, code);
    }
    return Status::success();
  }
};

}  // namespace

SecretStore& SecretStore::system() {
  static PosixSecretStore* store =
      new PosixSecretStore;  // never destroyed: threads may outlive exit
  return *store;
}

}  // namespace sb
