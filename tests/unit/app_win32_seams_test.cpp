// The Win32 seams below the window: the engine file's attributes at
// deployment, the atomic replace keeping a file's attributes, the executable's
// folder under a Chinese name, and the settings file on a system whose code
// page is not Chinese.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/platform.h"
#include "audio/engine_deployment.h"
#include "settings/settings_file.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

using testing::read_file;
using testing::TestFolder;
using testing::write_file;

DWORD attributes_of(const std::filesystem::path& file) {
  return ::GetFileAttributesW(file.c_str());
}

// Hidden, read-only and system as set. (Archive is left out: Wine reports
// every file as archive, whatever was set.)
DWORD marks_of(const std::filesystem::path& file) {
  return attributes_of(file) &
         (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
}

std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(Win32Deployment, EngineFileIsHiddenAndNothingElseAtEveryStart) {
  TestFolder folder;
  const auto dll = folder / "bass.dll";
  const std::string library = "MZ library bytes";
  Platform& platform = Platform::system();
  EXPECT_TRUE(deploy_engine_library(platform, folder.path(), bytes_of(library)).ok());
  EXPECT_EQ(read_file(dll), library);
  EXPECT_EQ(marks_of(dll), DWORD{FILE_ATTRIBUTE_HIDDEN});

  // An older file marked otherwise: kept as it is, marked hidden only. A
  // hidden file counts as existing.
  ASSERT_TRUE(::SetFileAttributesW(dll.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_ARCHIVE |
                                                    FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(deploy_engine_library(platform, folder.path(), bytes_of("newer")).ok());
  EXPECT_EQ(read_file(dll), library);
  EXPECT_EQ(marks_of(dll), DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"bass.dll"});
}

TEST(Win32AtomicFile, ReplacedFileKeepsItsAttributesAndAnExistingOneIsNeverReplaced) {
  TestFolder folder;
  const auto file = folder / "配置.ini";
  write_file(file, "old");
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(write_via_temporary(file, bytes_of("new"), commit_replacing).ok());
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(attributes_of(file) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});

  const Status refused = write_via_temporary(file, bytes_of("other"), commit_if_absent);
  EXPECT_FALSE(refused.ok());
  const auto code = static_cast<DWORD>(refused.code);
  EXPECT_TRUE(code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) << refused.message();
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"配置.ini"});
}

TEST(Win32ExecutableDirectory, IsTheFolderOfTheRunningProgramAndAChineseFolderCanBeEntered) {
  Platform& platform = Platform::system();
  const auto dir = platform.executable_directory();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(dir.is_absolute());
  wchar_t module[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  EXPECT_TRUE(std::filesystem::equivalent(dir / std::filesystem::path(module).filename(), module));

  TestFolder folder;
  const auto chinese = folder / "青岚 音效";
  std::filesystem::create_directory(chinese);
  const auto before = std::filesystem::current_path();
  ASSERT_TRUE(platform.enter_directory(chinese).ok());
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), chinese));
  write_file("here.txt", "x");  // relative: lands in the folder entered
  EXPECT_EQ(read_file(chinese / "here.txt"), "x");
  ASSERT_TRUE(platform.enter_directory(before).ok());
  const Status missing = platform.enter_directory(folder / "没有");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.code, 0) << missing.message();
}

// Where the ANSI code page cannot spell 设置 (1252 here, Wine's default), the
// file is in code page 936 all the same, so the names are found again.
TEST(Win32SettingsFile, WithoutAChineseCodePageTheFileIsStillCodePage936) {
  if (::GetACP() == 936) GTEST_SKIP() << "runs with a code page other than 936";
  TestFolder folder;
  const auto file = settings_path(folder.path());
  ASSERT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "3").ok());
  EXPECT_EQ(read_file(file), "[\xC9\xE8\xD6\xC3]\r\n\xCD\xA8\xB5\xC0=3\r\n");
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "3");
}

}  // namespace
}  // namespace sb
