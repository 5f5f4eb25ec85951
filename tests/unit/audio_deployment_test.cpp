#include "audio/engine_deployment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "audio_test_folder.h"

namespace sb {
namespace {

using testing::TestFolder;
using testing::read_file;
using testing::write_file;

struct RecordingAttributes final : FileAttributes {
  void set_hidden_only(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex);
    marked.push_back(file);
  }
  std::mutex mutex;
  std::vector<std::filesystem::path> marked;
};

std::vector<unsigned char> library_bytes(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  return bytes;
}

TEST(EngineDeployment, WritesTheLibraryWhenAbsentAndMarksItEveryStart) {
  TestFolder folder;
  RecordingAttributes attributes;
  const auto bytes = library_bytes(100000);
  deploy_engine_library(folder.path(), bytes, attributes);
  deploy_engine_library(folder.path(), library_bytes(10), attributes);  // a second start

  const auto path = folder / "bass.dll";
  const std::string written = read_file(path);
  EXPECT_EQ(std::vector<unsigned char>(written.begin(), written.end()), bytes);
  EXPECT_EQ(attributes.marked, (std::vector<std::filesystem::path>{path, path}));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"bass.dll"});
}

TEST(EngineDeployment, NeverReplacesAnExistingFile) {
  for (const std::string& existing : {std::string("an older library"), std::string()}) {
    TestFolder folder;
    RecordingAttributes attributes;
    write_file(folder / "bass.dll", existing);
    deploy_engine_library(folder.path(), library_bytes(64), attributes);
    EXPECT_EQ(read_file(folder / "bass.dll"), existing);
    EXPECT_EQ(attributes.marked.size(), 1u);
  }
}

TEST(EngineDeployment, UnwritableFolderIsIgnoredButStillMarked) {
  TestFolder folder;
  RecordingAttributes attributes;
  const auto missing = folder / "no such folder";
  deploy_engine_library(missing, library_bytes(64), attributes);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(attributes.marked, std::vector<std::filesystem::path>{missing / "bass.dll"});
}

// Copies started together: exactly one complete file, no temporaries left.
TEST(EngineDeployment, CopiesStartingAtOnceLeaveOneWholeFile) {
  TestFolder folder;
  RecordingAttributes attributes;
  const auto bytes = library_bytes(300000);
  std::vector<std::thread> copies;
  for (int i = 0; i < 4; ++i)
    copies.emplace_back([&] { deploy_engine_library(folder.path(), bytes, attributes); });
  for (auto& c : copies) c.join();
  const std::string written = read_file(folder / "bass.dll");
  EXPECT_EQ(std::vector<unsigned char>(written.begin(), written.end()), bytes);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"bass.dll"});
}

}  // namespace
}  // namespace sb
