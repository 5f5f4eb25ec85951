/*
 * Exercises putting the engine library on disk at program start and choosing the folder it is
 * loaded from. Most tests run against a fake platform whose file map and call log show what was
 * written and in which order; the last one uses real files and threads. The rules checked are that
 * an existing file wins over the supplied bytes, that the hidden mark is set even after a failed
 * write, and that a per-user folder takes over when the program's folder will not keep the file.
 */
#include "audio/engine_deployment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio_test_folder.h"
#include "tests/support/fake_platform.h"

namespace sb {
namespace {

using testing::read_file;
using testing::TestFolder;

// The values run 1, 8, 15 and so on, wrapping at 256, so neighbouring bytes differ and a shortened
// or mixed-up file does not compare equal.
std::vector<unsigned char> library_bytes(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  return bytes;
}

std::string as_text(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(EngineDeployment, WritesTheLibraryWhenAbsentAndMarksItEveryStart) {
  FakePlatform platform;
  const auto bytes = library_bytes(1000);
  EXPECT_TRUE(deploy_engine_library(platform, "/board", bytes).ok());
  // Ten other bytes are offered this time. The file must still hold the first thousand, and the
  // log gains a mark but no second write.
  EXPECT_TRUE(deploy_engine_library(platform, "/board", library_bytes(10)).ok());  // a second start
  EXPECT_EQ(platform.files.at("/board/bass.dll"), as_text(bytes));
  EXPECT_EQ(platform.log(), (std::vector<std::string>{"write_file(/board/bass.dll)",
                                                      "set_hidden_only(/board/bass.dll)",
                                                      "set_hidden_only(/board/bass.dll)"}));
}

TEST(EngineDeployment, NeverReplacesAnExistingFile) {
  // The second case is a file of zero length, which also counts as existing and must not be
  // filled.
  for (const std::string& existing : {std::string("an older library"), std::string()}) {
    FakePlatform platform;
    platform.files["/board/bass.dll"] = existing;
    EXPECT_TRUE(deploy_engine_library(platform, "/board", library_bytes(64)).ok());
    EXPECT_EQ(platform.files.at("/board/bass.dll"), existing);
    EXPECT_EQ(platform.log(), std::vector<std::string>{"set_hidden_only(/board/bass.dll)"});
  }
}

// In the second case the write itself succeeds and the file then vanishes, so the status fails
// with code 0. Callers therefore have to ask ok() and not compare the code with zero.
TEST(EngineDeployment, AFileThatCannotBePutInPlaceSaysWhyAndIsStillMarked) {
  const struct {
    const char* what;
    bool read_only;
    bool removed;
    int code;
  } cases[] = {{"refused", true, false, FakePlatform::kAccessDenied},
               {"removed right after the write", false, true, 0}};
  for (const auto& c : cases) {
    FakePlatform platform;
    if (c.read_only) platform.read_only.insert("/board");
    if (c.removed) platform.removed_after_write.insert("/board/bass.dll");
    const Status status = deploy_engine_library(platform, "/board", library_bytes(64));
    EXPECT_FALSE(status.ok()) << c.what;
    EXPECT_EQ(status.code, c.code) << c.what;
    EXPECT_NE(status.message().find("bass.dll"), std::string::npos) << status.message();
    EXPECT_EQ(platform.log().back(), "set_hidden_only(/board/bass.dll)") << c.what;
  }
}

// Where the engine ends up, and is loaded from, when the program's folder
// looked writable but the file could not be put there.
TEST(EngineDeployment, FallsBackToThePerUserFolderWhenTheFileCannotBePutBesideTheProgram) {
  const struct {
    const char* what;
    bool refused;
    bool removed;
    const char* fallback;
    const char* loaded_from;
  } cases[] = {
      {"written as always", false, false, "/local/qinglan-soundboard", "/board"},
      {"refused beside the program", true, false, "/local/qinglan-soundboard",
       "/local/qinglan-soundboard"},
      {"removed by a security product", false, true, "/local/qinglan-soundboard",
       "/local/qinglan-soundboard"},
      {"refused, no per-user folder: the binding decides", true, false, "", "/board"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    if (c.refused) platform.read_only.insert("/board");
    if (c.removed) platform.removed_after_write.insert("/board/bass.dll");
    const ProgramFolders folders{"/board/配置.ini", "/board", c.fallback};
    const auto dir = deploy_engine(platform, folders, library_bytes(64));
    EXPECT_EQ(dir, std::filesystem::path(c.loaded_from)) << c.what;
    const bool beside = !c.refused && !c.removed;
    EXPECT_EQ(platform.files.count("/board/bass.dll"), beside ? 1u : 0u) << c.what;
    // The last case returns /board although no library lies there, so only a fallback folder is
    // required to hold the file.
    if (dir != "/board") {
      EXPECT_EQ(platform.files.count(dir / "bass.dll"), 1u) << c.what;
    }
  }
}

// The system's platform on real files: copies started together leave
// exactly one complete file and no temporaries.
TEST(EngineDeployment, CopiesStartingAtOnceLeaveOneWholeFile) {
  // Threads stand in for separate program starts. A copy that finds the file already placed by
  // another must report success, and the exact folder listing would expose a temporary left
  // behind.
  TestFolder folder;
  const auto bytes = library_bytes(300000);
  std::vector<std::thread> copies;
  std::atomic<int> failed{0};
  for (int i = 0; i < 4; ++i)
    copies.emplace_back([&] {
      if (!deploy_engine_library(Platform::system(), folder.path(), bytes).ok()) ++failed;
    });
  for (auto& c : copies) c.join();
  EXPECT_EQ(failed, 0) << "a copy that lost the race still finds the file in place";
  EXPECT_EQ(read_file(folder / "bass.dll"), as_text(bytes));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"bass.dll"});
}

}  // namespace
}  // namespace sb
