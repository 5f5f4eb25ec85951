// The system's own platform on real folders, files and libraries.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio_test_folder.h"
#include "platform/xdg_folders.h"

namespace sb {
namespace {

using testing::TestFolder;

// The span points into the string without copying it. A temporary made from a literal lives until
// the end of the full expression, long enough for a write_file() call but not for a stored span.
std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(SystemPlatform, ProbesAFolderByCreatingAFileAndLeavesNothing) {
  Platform& platform = Platform::system();
  TestFolder folder;
  EXPECT_TRUE(platform.can_create_files_in(folder.path()));
  // The probe has to create a real file to get its answer, so an empty folder afterwards shows
  // that it removed it.
  EXPECT_TRUE(folder.entries().empty());
  EXPECT_FALSE(platform.can_create_files_in(folder / "no such folder"));
  EXPECT_TRUE(platform.exists(folder.path()));
  // Also shows that probing the missing folder did not create it.
  EXPECT_FALSE(platform.exists(folder / "no such folder"));
}

TEST(SystemPlatform, WritesReplaceOrLeaveAnExistingFileAndSayWhyTheyFailed) {
  Platform& platform = Platform::system();
  TestFolder folder;
  const auto file = folder / "board.bin";
  EXPECT_TRUE(platform.write_file(file, bytes_of("one"), FileCommit::only_if_absent).ok());
  // An existing file counts as a failure with a system error code, and its content "one" stays.
  const Status kept = platform.write_file(file, bytes_of("two"), FileCommit::only_if_absent);
  EXPECT_FALSE(kept.ok());
  EXPECT_NE(kept.code, 0) << kept.message();
  EXPECT_EQ(testing::read_file(file), "one");
  EXPECT_TRUE(platform.write_file(file, bytes_of("three"), FileCommit::replace).ok());
  EXPECT_EQ(testing::read_file(file), "three");

  const Status missing =
      platform.write_file(folder / "no such folder" / "x", bytes_of("x"), FileCommit::replace);
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.code, 0);
  // The reason is the system's text for the code, while message() also names the path, as the next
  // check shows.
  EXPECT_EQ(missing.why, system_error_text(missing.code));
  EXPECT_NE(missing.message().find("no such folder"), std::string::npos) << missing.message();
  // One entry after four writes: neither the refused write nor the failed one left a temporary
  // file behind.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"board.bin"});
}

// A file larger than one read comes back whole; nothing of that name (or no
// such folder on the way) is no failure; a folder is one, in the system's words.
TEST(SystemPlatform, ReadsAWholeFileAndTellsAMissingOneFromOneThatCannotBeRead) {
  Platform& platform = Platform::system();
  TestFolder folder;
  std::string large(100 * 1000, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i % 251);
  testing::write_file(folder / "board.bin", large);
  const auto read = platform.read_file(folder / "board.bin");
  ASSERT_TRUE(read.ok()) << read.status().message();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ(**read, large);

  for (const auto& missing : {folder / "none.bin", folder / "no such folder" / "none.bin"}) {
    const auto none = platform.read_file(missing);
    ASSERT_TRUE(none.ok()) << none.status().message();
    EXPECT_FALSE(none->has_value()) << missing.string();
  }

  const auto refused = platform.read_file(folder.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status().code, 0);
  EXPECT_EQ(refused.status().why, system_error_text(refused.status().code));
}

// The engine library the build makes, copied to a folder whose name has
// Chinese letters and a blank; a file that is no library says why.
TEST(SystemPlatform, LoadsALibraryFromAnyFolderNameAndSaysWhyOneCannotBeLoaded) {
  Platform& platform = Platform::system();
  TestFolder folder;
  const auto program = folder / "青岚 音效大师";
  std::filesystem::create_directory(program);
  // REAL_ENGINE_DIR comes from the build and must hold bass.dll, otherwise copy_file throws and
  // the test fails here.
  std::filesystem::copy_file(std::filesystem::path(REAL_ENGINE_DIR) / "bass.dll",
                             program / "bass.dll");
  void* library = nullptr;
  const Status loaded = platform.load_library(program / "bass.dll", &library);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  ASSERT_NE(library, nullptr);
  EXPECT_NE(platform.library_symbol(library, "BASS_Free"), nullptr);
  // A name the library does not export gives null rather than an error.
  EXPECT_EQ(platform.library_symbol(library, "BASS_NoSuchFunction"), nullptr);

  testing::write_file(folder / "bass.dll", "this is not a library");
  // Starts as a non-null dummy that is never dereferenced, so the null seen afterwards proves that
  // a failed load resets the caller's pointer.
  void* not_one = reinterpret_cast<void*>(1);
  const Status refused = platform.load_library(folder / "bass.dll", &not_one);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(not_one, nullptr);
  EXPECT_NE(refused.message().find("bass.dll"), std::string::npos) << refused.message();
}

TEST(SystemPlatform, UserFoldersAreAbsoluteWhereTheSystemOffersThem) {
  Platform& platform = Platform::system();
  for (UserFolder which : {UserFolder::settings, UserFolder::engine}) {
    const auto folder = platform.user_folder(which);
    // An empty path means the system offers no such folder, which is accepted here; a relative one
    // is not.
    if (!folder.empty()) {
      EXPECT_TRUE(folder.is_absolute()) << folder.string();
    }
  }
#ifdef _WIN32
  // Wine and Windows both give every user these two.
  EXPECT_FALSE(platform.user_folder(UserFolder::settings).empty());
  EXPECT_FALSE(platform.user_folder(UserFolder::engine).empty());
  // Settings and engine files must not share one folder.
  EXPECT_NE(platform.user_folder(UserFolder::settings), platform.user_folder(UserFolder::engine));
#endif
}

#ifndef _WIN32
// An absolute variable wins even without a home. An unset, empty or relative one falls back to
// home plus the given subfolder, so "cfg" with "/home/u" gives "/home/u/.config". If the home is
// relative or unset as well, the result is an empty path.
TEST(XdgBaseFolder, TheVariableWhenAbsoluteElseUnderAnAbsoluteHome) {
  using V = std::optional<std::string>;
  const struct {
    V variable;
    V home;
    const char* expected;
  } cases[] = {
      {"/cfg", "/home/u", "/cfg"},           {std::nullopt, "/home/u", "/home/u/.config"},
      {"cfg", "/home/u", "/home/u/.config"},  // relative: ignored
      {"", "/home/u", "/home/u/.config"},    {"/cfg", std::nullopt, "/cfg"},
      {std::nullopt, "relative", ""},        {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(xdg_base_folder(c.variable, c.home, ".config"), std::filesystem::path(c.expected))
        << c.variable.value_or("(unset)") << " / " << c.home.value_or("(unset)");
}
#endif

}  // namespace
}  // namespace sb
