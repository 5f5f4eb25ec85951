// Platform: everything the board asks of the operating system, in one place
// (the shape of LevelDB's Env). The program uses Platform::system(); tests
// hand in FakePlatform (tests/support/fake_platform.h), or a PlatformWrapper
// that overrides one call of the real one.
//
// Backends, one per platform, picked by CMake: platform_posix.cpp and
// platform_win32.cpp. Reads, writes and loads say why they failed in a Status.
//
// Thread rules: every method may be called from any thread; the system
// platform lives for the whole process.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/status.h"

namespace sb {

// How a written file is moved into place (platform/atomic_file.h).
enum class FileCommit {
  replace,         // over whatever is there
  only_if_absent,  // fails when an entry of that name exists, which stays untouched
};

// The per-user folders a board uses when its own folder cannot be written.
enum class UserFolder {
  settings,  // Linux $XDG_CONFIG_HOME (~/.config); Windows %APPDATA% (roaming)
  engine,    // Linux $XDG_DATA_HOME (~/.local/share); Windows %LOCALAPPDATA%
};

class Platform {
 public:
  virtual ~Platform() = default;

  // This platform's implementation; lives for the whole process.
  static Platform& system();

  // --- The program's own folder ---
  // Where the running executable lies, without a trailing separator; empty
  // when the system does not say.
  virtual std::filesystem::path executable_directory() = 0;
  // Makes `dir` the process's current directory.
  virtual Status enter_directory(const std::filesystem::path& dir) = 0;

  // --- Libraries (a library in use is never unloaded) ---
  // The library at `path` (a bare name goes through the system's library
  // search) into *library; nullptr there and the reason on failure. No
  // dialog from the system.
  virtual Status load_library(const std::filesystem::path& path, void** library) = 0;
  // The exported symbol `name` of a loaded library, or nullptr.
  virtual void* library_symbol(void* library, const char* name) = 0;
  // Unloads a library just loaded and found unfit, so that a file of the same
  // name can be put in its place. Doing nothing is allowed.
  virtual void unload_library(void* /*library*/) {}

  // --- Files ---
  // The whole file (through links). No value inside when nothing of that
  // name is there, or a link leads nowhere: a missing file is no failure. A
  // failure says why a file that is there cannot be read (a folder, no
  // permission).
  virtual Result<std::optional<std::string>> read_file(const std::filesystem::path& file) = 0;
  // The whole file written through a temporary beside it and moved into
  // place by `commit`: readers see the old content or the new, never a torn
  // one; a failure leaves the target as it was.
  virtual Status write_file(const std::filesystem::path& target,
                            std::span<const unsigned char> bytes, FileCommit commit) = 0;
  // Marks the file hidden and nothing else (Windows); Linux has no such
  // attribute and succeeds without doing anything.
  virtual Status set_hidden_only(const std::filesystem::path& file) = 0;
  // The folder and its parents; a success when it exists already.
  virtual Status create_directories(const std::filesystem::path& dir) = 0;

  // --- Folder probes ---
  // Can this process create files in `dir`?
  virtual bool can_create_files_in(const std::filesystem::path& dir) = 0;
  // Is there an entry of this name (a broken link counts)?
  virtual bool exists(const std::filesystem::path& entry) = 0;

  // --- Per-user folders ---
  // The base folder (the board's own folder goes below it); empty when the
  // system has none to offer.
  virtual std::filesystem::path user_folder(UserFolder which) = 0;
};

// Forwards every call to another platform; a test derives from it to change
// one call of the real thing.
class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform& target) : target_(target) {}

  std::filesystem::path executable_directory() override { return target_.executable_directory(); }
  Status enter_directory(const std::filesystem::path& dir) override {
    return target_.enter_directory(dir);
  }
  Status load_library(const std::filesystem::path& path, void** library) override {
    return target_.load_library(path, library);
  }
  void* library_symbol(void* library, const char* name) override {
    return target_.library_symbol(library, name);
  }
  void unload_library(void* library) override { target_.unload_library(library); }
  Result<std::optional<std::string>> read_file(const std::filesystem::path& file) override {
    return target_.read_file(file);
  }
  Status write_file(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                    FileCommit commit) override {
    return target_.write_file(target, bytes, commit);
  }
  Status set_hidden_only(const std::filesystem::path& file) override {
    return target_.set_hidden_only(file);
  }
  Status create_directories(const std::filesystem::path& dir) override {
    return target_.create_directories(dir);
  }
  bool can_create_files_in(const std::filesystem::path& dir) override {
    return target_.can_create_files_in(dir);
  }
  bool exists(const std::filesystem::path& entry) override { return target_.exists(entry); }
  std::filesystem::path user_folder(UserFolder which) override {
    return target_.user_folder(which);
  }

 private:
  Platform& target_;
};

}  // namespace sb
