// Temporaries of ours beside a target: which ones a write clears away.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "audio_test_folder.h"

namespace sb {
namespace {

using testing::TestFolder;
using testing::write_file;

bool write_bytes(const std::filesystem::path& target, const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  return write_via_temporary(target, {bytes, text.size()}, commit_replacing).ok();
}

TEST(AtomicFileLeftovers, OnlyOursThatNoWriterHoldsAreRemoved) {
  TestFolder folder;
  const auto target = folder / "board.ini";
  const std::vector<std::string> removed = {
      ".board.ini.1.0.tmp",               // an older build's name
      ".board.ini.0123456789abcdef.tmp",  // a name of ours
  };
  const std::vector<std::string> kept = {
      ".board.ini.fedcba9876543210.tmp",  // held by a live writer (below)
      ".board.ini.bak",
      "board.ini.1.0.tmp",
      ".other.ini.1.0.tmp",
      ".board.ini.tmp",
      ".board.ini.x1.tmp",
      ".board.ini..tmp.keep",
  };
  for (const auto& name : removed) write_file(folder / name, "partial");
  for (const auto& name : kept) write_file(folder / name, "someone's");
  std::filesystem::create_directory(folder / ".board.ini.2.0.tmp");  // not a file
  const int held = ::open((folder / kept[0]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  EXPECT_TRUE(write_bytes(target, "new"));
  ::close(held);

  std::vector<std::string> expected = kept;
  expected.push_back(".board.ini.2.0.tmp");
  expected.push_back("board.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.entries(), expected);
}

// The temporary handed to the commit exists under its name and is held, so
// that no other copy's clean-up can take it away.
TEST(AtomicFileLeftovers, TheTemporaryBeingCommittedIsHeld) {
  TestFolder folder;
  const auto target = folder / "board.ini";
  bool held = false;
  std::string name;
  const auto commit = [&](const std::filesystem::path& temporary, const std::filesystem::path& to) {
    name = temporary.filename().string();
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) ::close(fd);
    return commit_replacing(temporary, to);
  };
  const std::string text = "abc";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  EXPECT_TRUE(write_via_temporary(target, {bytes, text.size()}, commit).ok());
  EXPECT_TRUE(held) << name;
  EXPECT_TRUE(name.starts_with(".board.ini.") && name.ends_with(".tmp")) << name;
}

}  // namespace
}  // namespace sb
