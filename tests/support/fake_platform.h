// FakePlatform: an operating system in memory for the tests. Folders are
// writable unless listed read-only; files are entries with contents,
// readable unless listed unreadable; a library is a table of symbols under a
// path (or a bare name, for the system's search). Calls that change
// something or load are logged (reads are not).
//
// Thread rules: every method may be called from any thread; configure it
// before handing it out.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sb {

struct FakeLibrary {
  std::map<std::string, void*, std::less<>> symbols;
};

class FakePlatform final : public Platform {
 public:
  // The error codes the fake reports (errno's numbers, whatever the build).
  static constexpr int kNoEntry = 2;
  static constexpr int kAccessDenied = 13;
  static constexpr int kExists = 17;
  static constexpr int kIsFolder = 21;

  std::filesystem::path executable_dir = "/board";
  std::set<std::filesystem::path> read_only;               // folders no file can be made in
  std::set<std::filesystem::path> folders = {"/board"};    // folders that exist
  std::map<std::filesystem::path, std::string> files;      // files and their bytes
  std::set<std::filesystem::path> unreadable;              // files there that refuse a read
  std::map<std::filesystem::path, FakeLibrary> libraries;  // by the path loaded
  std::map<UserFolder, std::filesystem::path> user_folders;
  // Written, then removed at once, as a security product may do.
  std::set<std::filesystem::path> removed_after_write;
  // Every load, write, mark and folder creation, e.g. "write_file(/board/bass.dll)".
  std::function<void(const std::string&)> observer;

  std::vector<std::string> log() const;

  std::filesystem::path executable_directory() override { return executable_dir; }
  Status enter_directory(const std::filesystem::path& dir) override;
  Status load_library(const std::filesystem::path& path, void** library) override;
  void* library_symbol(void* library, const char* name) override;
  Result<std::optional<std::string>> read_file(const std::filesystem::path& file) override;
  Status write_file(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                    FileCommit commit) override;
  Status set_hidden_only(const std::filesystem::path& file) override;
  Status create_directories(const std::filesystem::path& dir) override;
  bool can_create_files_in(const std::filesystem::path& dir) override;
  bool exists(const std::filesystem::path& entry) override;
  std::filesystem::path user_folder(UserFolder which) override;

 private:
  void note(std::string what);
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
};

}  // namespace sb
