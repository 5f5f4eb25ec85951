#include "platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "platform/xdg_folders.h"

namespace sb {
namespace {

// Keeps unset (nullopt) apart from set but empty (""), and copies the text because a later change
// of the environment may invalidate getenv's pointer.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Status from_error_code(std::string what, const std::error_code& ec) {
  if (!ec) return Status::success();
  return Status::failure(std::move(what), ec.value(), ec.message());
}

// The rest of an open file; a failure with errno's code.
Result<std::string> read_rest(int fd, const std::string& what) {
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return bytes;
    if (n > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      return system_failure(what, errno);
    }
  }
}

class PosixPlatform final : public Platform {
 public:
  std::filesystem::path executable_directory() override {
    std::error_code ec;
    // The kernel's link to the running binary, so the answer depends on neither argv[0] nor the
    // current directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
  }

  Status enter_directory(const std::filesystem::path& dir) override {
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    return from_error_code("enter " + path_utf8(dir), ec);
  }

  Status load_library(const std::filesystem::path& path, void** library) override {
    // Local binding: the engine's symbols must not stand in for anyone else's.
    *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (*library != nullptr) return Status::success();
    // Read before any other dl call, which could replace the text. dlerror gives no number, hence
    // code 0; an empty text becomes "failed" in Status::failure, so ok() stays false.
    const char* why = ::dlerror();
    return Status::failure("load " + path_utf8(path), 0, why ? why : "");
  }

  void* library_symbol(void* library, const char* name) override { return ::dlsym(library, name); }
  void unload_library(void* library) override {
    if (library != nullptr) ::dlclose(library);
  }

  Result<std::optional<std::string>> read_file(const std::filesystem::path& file) override {
    const std::string what = "read " + path_utf8(file);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Nothing of that name, or a part of the path that is no folder.
      if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
      return system_failure(what, errno);
    }
    Result<std::string> bytes = read_rest(fd, what);
    ::close(fd);
    if (!bytes.ok()) return bytes.status();
    return std::move(bytes).value();
  }

  Status write_file(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                    FileCommit commit) override {
    return write_via_temporary(target, bytes,
                               commit == FileCommit::replace ? commit_replacing : commit_if_absent);
  }

  // Linux has no hidden attribute, and the other three (read-only, system,
  // archive) have no counterpart worth touching on a file we just wrote.
  Status set_hidden_only(const std::filesystem::path&) override { return Status::success(); }

  Status create_directories(const std::filesystem::path& dir) override {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return from_error_code("create " + path_utf8(dir), ec);
  }

  bool can_create_files_in(const std::filesystem::path& dir) override {
    return ::access(dir.c_str(), W_OK) == 0;
  }

  // Does not follow links: a dangling link exists. An entry that cannot be examined, say for lack
  // of permission, also counts as existing, because its type is then not not_found.
  bool exists(const std::filesystem::path& entry) override {
    std::error_code ec;
    return std::filesystem::symlink_status(entry, ec).type() !=
           std::filesystem::file_type::not_found;
  }

  std::filesystem::path user_folder(UserFolder which) override {
    if (which == UserFolder::settings)
      return xdg_base_folder(variable("XDG_CONFIG_HOME"), variable("HOME"), ".config");
    return xdg_base_folder(variable("XDG_DATA_HOME"), variable("HOME"), ".local/share");
  }
};

}  // namespace

Platform& Platform::system() {
  static PosixPlatform platform;
  return platform;
}

std::string system_error_text(int code) {
  // Code 0 means the system gave none; the category's own text for 0 would describe a success.
  if (code == 0) return "failed";
  return std::generic_category().message(code);
}

}  // namespace sb
