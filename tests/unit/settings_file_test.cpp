#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "settings/settings_encoding.h"
#include "audio_test_folder.h"
#include "tests/support/fake_platform.h"

namespace sb {
namespace {

using testing::TestFolder;
// Texts in the platform's encoding on disk: these tests hold for both.
const auto& write_file = testing::write_settings;
const auto& read_file = testing::read_settings;

// The system's platform with the step that moves a written file into place
// swapped, to play a crash or a second copy at that moment.
class CommitSwapped final : public PlatformWrapper {
 public:
  explicit CommitSwapped(FileCommitFn commit)
      : PlatformWrapper(Platform::system()), commit_(std::move(commit)) {}
  Status write_file(const std::filesystem::path& target, std::span<const unsigned char> bytes,
                    FileCommit) override {
    return write_via_temporary(target, bytes, commit_);
  }

 private:
  FileCommitFn commit_;
};

struct ReadCase {
  const char* name;
  std::string text;
  std::string expected;
};

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, FindsTheDeviceValue) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  write_file(file, GetParam().text);
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, ""),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRead,
    ::testing::Values(ReadCase{"empty", "", ""}, ReadCase{"plain", "[设置]\n通道=3\n", "3"},
                      ReadCase{"no_final_newline", "[设置]\n通道=8", "8"},
                      ReadCase{"crlf", "[设置]\r\n通道=5\r\n", "5"},
                      ReadCase{"other_section_first", "[别的]\n通道=9\n[设置]\n通道=3\n", "3"},
                      ReadCase{"only_other_section", "[别的]\n通道=9\n", ""},
                      ReadCase{"only_other_key", "[设置]\n音量=4\n", ""},
                      ReadCase{"key_before_any_section", "通道=1\n[设置]\n", ""},
                      ReadCase{"commented_out", "[设置]\n;通道=1\n", ""},
                      ReadCase{"blanks_everywhere", "  [ 设置 ]  \n \t通道  =  7 \t\n", "7"},
                      ReadCase{"empty_value", "[设置]\n通道=\n", ""},
                      ReadCase{"value_with_letters", "[设置]\n通道= 5abc\n", "5abc"},
                      ReadCase{"negative", "[设置]\n通道=-1\n", "-1"},
                      ReadCase{"zero", "[设置]\n通道=0\n", "0"},
                      ReadCase{"huge", "[设置]\n通道=99999999999\n", "99999999999"},
                      ReadCase{"quoted", "[设置]\n通道=\"4\"\n", "4"},
                      ReadCase{"first_of_two", "[设置]\n通道=2\n通道=6\n", "2"},
                      ReadCase{"byte_order_mark", "\xEF\xBB\xBF[设置]\n通道=2\n", "2"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SettingsReadNames, IgnoreAsciiCase) {
  EXPECT_EQ(profile_value("[Device Setup]\nOutput=3\n", "DEVICE setup", "output", "x"), "3");
  EXPECT_EQ(profile_value("[Device]\nOutput=3\n", "Devices", "Output", "x"), "x");
}

TEST(SettingsReadFile, MissingFileGivesDefaultAndIsNotCreated) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, ""), "");
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "d"), "d");
  EXPECT_TRUE(folder.entries().empty());
}

struct WriteCase {
  const char* name;
  std::string before;
  std::string after;
};

class SettingsWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SettingsWrite, ChangesOnlyTheKeysLine) {
  EXPECT_EQ(with_profile_value(GetParam().before, kSettingsSection, kDeviceKey, "3"),
            GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsWrite,
    ::testing::Values(
        WriteCase{"new_file", "", "[设置]\n通道=3\n"},
        WriteCase{"replace", "[设置]\n通道=1\n", "[设置]\n通道=3\n"},
        WriteCase{"replace_crlf", "[设置]\r\n通道=1\r\n", "[设置]\r\n通道=3\r\n"},
        WriteCase{"replace_last_line_without_newline", "[设置]\n通道=1", "[设置]\n通道=3"},
        WriteCase{"replace_with_blanks", "[ 设置 ]\n  通道 = 12\nx=1\n", "[ 设置 ]\n通道=3\nx=1\n"},
        WriteCase{"key_added_at_end_of_its_section", "[a]\nx=1\n\n[设置]\nfoo=bar\n\n[b]\ny=2\n",
                  "[a]\nx=1\n\n[设置]\nfoo=bar\n通道=3\n\n[b]\ny=2\n"},
        WriteCase{"key_added_to_header_without_newline", "[设置]", "[设置]\n通道=3\n"},
        WriteCase{"section_added_crlf_without_final_newline", "[a]\r\nx=1",
                  "[a]\r\nx=1\r\n[设置]\r\n通道=3\r\n"},
        WriteCase{"odd_lines_kept", ";note\r\n\xB2\xE2 junk\r\n[设置]\r\n  \r\n",
                  ";note\r\n\xB2\xE2 junk\r\n[设置]\r\n通道=3\r\n  \r\n"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SettingsWriteFile, CreatesTheFileAndReadsBack) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  EXPECT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "3").ok());
  const std::string nl(settings_new_line());
  EXPECT_EQ(read_file(file), "[设置]" + nl + "通道=3" + nl);
  EXPECT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "-1").ok());
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "-1");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
}

TEST(SettingsWriteFile, InterruptedWriteLeavesTheOldFile) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  const std::string old = "[其他]\r\nk=v\r\n[设置]\r\n通道=2\r\n";
  write_file(file, old);
  // A crash after the temporary is complete but before it is moved into place.
  const auto crash = [](const std::filesystem::path&, const std::filesystem::path&) {
    return false;
  };
  CommitSwapped crashing(crash);
  const Status status = write_profile_string(crashing, file, kSettingsSection, kDeviceKey, "7");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find(kSettingsFileName), std::string::npos) << status.message();
  EXPECT_EQ(testing::read_file(file), settings_text_to_file(old));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
}

// An earlier run with this very process id (routine for process 1 or 2 in a
// container) died between creating its temporary and moving it into place,
// at any of its writes. The leftovers neither block the next write nor stay.
TEST(SettingsWriteFile, TemporariesLeftByAnEarlierRunWithOurProcessIdAreHarmless) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  write_file(file, "[设置]\n通道=2\n");
  const std::string stem = std::string(".") + kSettingsFileName + "." + std::to_string(::getpid());
  for (int call = 0; call < 256; ++call)
    write_file(folder / (stem + "." + std::to_string(call) + ".tmp"), "[设置]\n通道=");
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "2");
  EXPECT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "4").ok());
  EXPECT_EQ(read_file(file), "[设置]\n通道=4\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
}

// A second copy writing while the first is about to move its temporary into
// place must not take that temporary for a leftover.
TEST(SettingsWriteFile, AnotherCopysCleanUpSparesATemporaryInUse) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  bool second_wrote = false;
  const auto commit_after_another_copy = [&](const std::filesystem::path& temporary,
                                             const std::filesystem::path& target) {
    second_wrote =
        write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "5").ok();
    return commit_replacing(temporary, target);
  };
  CommitSwapped after_another_copy(commit_after_another_copy);
  EXPECT_TRUE(
      write_profile_string(after_another_copy, file, kSettingsSection, kDeviceKey, "6").ok());
  EXPECT_TRUE(second_wrote);
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "6");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
}

// A settings file that is a link to a file elsewhere: the link stays, the
// file it names gets the new value, and nothing is left in either folder.
TEST(SettingsWriteFile, ALinkIsWrittenThroughToItsTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "links need privileges on Windows, and the board makes none there";
#endif
  TestFolder folder;
  TestFolder elsewhere;
  const auto file = settings_path(folder.path());
  const auto real = elsewhere / "board.ini";
  write_file(real, "[其他]\nk=v\n[设置]\n通道=2\n");
  std::filesystem::create_symlink(real, file);
  EXPECT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "3").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(file));
  EXPECT_EQ(read_file(real), "[其他]\nk=v\n[设置]\n通道=3\n");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"board.ini"});

  // A relative link, through a second link, to a file not made yet.
  TestFolder chain;
  std::filesystem::create_symlink("board.ini", chain / "middle.ini");
  const auto second = settings_path(chain.path() / "sub");
  std::filesystem::create_directory(chain.path() / "sub");
  std::filesystem::create_symlink("../middle.ini", second);
  EXPECT_TRUE(
      write_profile_string(Platform::system(), second, kSettingsSection, kDeviceKey, "1").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(second));
  EXPECT_TRUE(std::filesystem::is_symlink(chain / "middle.ini"));
  EXPECT_EQ(read_file(chain / "board.ini"), "[设置]\n通道=1\n");
}

TEST(SettingsWriteFile, AWriteThatFailsSaysWhyInTheSystemsWords) {
  TestFolder folder;
  const auto file = settings_path(folder / "no such folder");
  const Status status =
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "3");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.code, 0);
  EXPECT_EQ(status.why, system_error_text(status.code));
  EXPECT_NE(status.message().find(kSettingsFileName), std::string::npos) << status.message();
  EXPECT_TRUE(folder.entries().empty());
}

TEST(SettingsWriteFile, UnreadableTargetIsLeftAlone) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  std::filesystem::create_directory(file);
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "d"), "d");
  EXPECT_FALSE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "3").ok());
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
}

// The file is read through the platform as it is written: the write keeps
// the lines the platform served, and a file there that refuses the read (no
// permission, which a test on disk cannot play as root) is neither taken for
// a missing one nor replaced, and the Status says why.
TEST(SettingsWriteFile, ReadsThroughThePlatformAndLeavesAFileItCannotReadAlone) {
  FakePlatform platform;
  const auto file = settings_path(platform.executable_dir);
  const std::string old = settings_text_to_file("[其他]\nk=v\n[设置]\n通道=2\n");
  platform.files[file] = old;
  EXPECT_EQ(read_profile_string(platform, file, kSettingsSection, kDeviceKey), "2");
  EXPECT_TRUE(write_profile_string(platform, file, kSettingsSection, kDeviceKey, "3").ok());
  EXPECT_EQ(platform.files.at(file), settings_text_to_file("[其他]\nk=v\n[设置]\n通道=3\n"));

  platform.files[file] = old;
  platform.unreadable.insert(file);
  EXPECT_EQ(read_profile_string(platform, file, kSettingsSection, kDeviceKey, "d"), "d");
  const Status status = write_profile_string(platform, file, kSettingsSection, kDeviceKey, "4");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.code, FakePlatform::kAccessDenied);
  EXPECT_NE(status.message().find(kSettingsFileName), std::string::npos) << status.message();
  EXPECT_EQ(platform.files.at(file), old);
  EXPECT_EQ(platform.log(), std::vector<std::string>{"write_file(/board/配置.ini)"});
}

// Two copies writing while a third reads: the reader only ever sees a whole
// file, never an empty or half-written one.
TEST(SettingsWriteFile, ReadersNeverSeeATornFile) {
  TestFolder folder;
  const auto file = settings_path(folder.path());
  write_file(file, "[其他]\nkeep=this line\n[设置]\n通道=1\n");
  std::atomic<int> writers_left{2};
  std::vector<std::thread> writers;
  for (const char* value : {"1", "2"}) {
    writers.emplace_back([&, value] {
      for (int i = 0; i < 200; ++i)
        write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, value);
      --writers_left;
    });
  }
  // The reads are judged after the writers are joined: a failed assertion
  // here would leave joinable threads behind and end in std::terminate.
  int reads = 0;
  std::string torn;
  while ((writers_left > 0 || reads == 0) && torn.empty()) {
    // Windows may refuse to open the file for the instant it is replaced
    // (the system's own reader then gives the default); what opens is whole.
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = settings_text_from_file(bytes.str());
    const std::string value = profile_value(text, kSettingsSection, kDeviceKey, "missing");
    if ((value != "1" && value != "2") || profile_value(text, "其他", "keep", "") != "this line")
      torn = text.empty() ? "(empty file)" : text;
    ++reads;
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(torn, "") << "after " << reads << " whole reads";
  EXPECT_EQ(folder.entries(), std::vector<std::string>{kSettingsFileName});
}

}  // namespace
}  // namespace sb
