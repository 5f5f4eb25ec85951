// The settings file on Chinese Windows: code page 936 bytes, as the system's
// own profile-string functions and Notepad keep them. The test's environment
// gives Wine that code page (a zh_CN.UTF-8 locale, see tests/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include "settings/settings_encoding_win32.h"
#include "settings/settings_file.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

using testing::read_file;
using testing::TestFolder;
using testing::write_file;

// 设置 and 通道 in code page 936.
const std::string kSection936 = "\xC9\xE8\xD6\xC3";
const std::string kKey936 = "\xCD\xA8\xB5\xC0";

class ChineseWindowsSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::GetACP(), 936u) << "the test needs the Chinese ANSI code page: under Wine, "
                                   "LANG=zh_CN.UTF-8 with that locale compiled (LOCPATH)";
  }
  TestFolder folder;
  std::filesystem::path file = settings_path(folder.path());
};

TEST_F(ChineseWindowsSettings, WrittenFileIsCodePage936WithWindowsLineEnds) {
  ASSERT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "3").ok());
  EXPECT_EQ(read_file(file), "[" + kSection936 + "]\r\n" + kKey936 + "=3\r\n");
  // The file name itself is 配置.ini, whatever the code page.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"配置.ini"});
}

// A file saved in code page 936 by another tool reads back, and a write keeps
// its other lines byte for byte.
TEST_F(ChineseWindowsSettings, FileFromAnotherToolReadsBackAndKeepsItsLines) {
  const std::string comment = "; \xD7\xA2\xCA\xCD\r\n";  // "; 注释"
  write_file(file, comment + "[" + kSection936 + "]\r\n" + kKey936 + " = 5\r\n");
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "5");
  ASSERT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "2").ok());
  EXPECT_EQ(read_file(file), comment + "[" + kSection936 + "]\r\n" + kKey936 + "=2\r\n");
}

// The system's own profile-string functions as the other tool: each side
// reads what the other wrote.
TEST_F(ChineseWindowsSettings, TheSystemsProfileFunctionsAgree) {
  ASSERT_TRUE(::WritePrivateProfileStringW(L"\u8BBE\u7F6E", L"\u901A\u9053", L"4", file.c_str()));
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "4");

  ASSERT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "7").ok());
  wchar_t value[16] = {};
  ::GetPrivateProfileStringW(L"\u8BBE\u7F6E", L"\u901A\u9053", L"", value, 16, file.c_str());
  EXPECT_STREQ(value, L"7");
}

// A file saved as UTF-8 with a byte order mark stays UTF-8.
TEST_F(ChineseWindowsSettings, Utf8FileWithByteOrderMarkStaysUtf8) {
  write_file(file, "\xEF\xBB\xBF[设置]\r\n通道=1\r\n");
  EXPECT_EQ(read_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey), "1");
  ASSERT_TRUE(
      write_profile_string(Platform::system(), file, kSettingsSection, kDeviceKey, "6").ok());
  EXPECT_EQ(read_file(file), "\xEF\xBB\xBF[设置]\r\n通道=6\r\n");
}

// 配置.ini carried between PCs of different ANSI code pages: each reads the
// pick whether the file came from a Chinese code page or the UTF-8 one (or
// has a byte order mark), and writes in its own code page (936 where its own
// cannot spell the names).
TEST(SettingsEncodingAcrossCodePages, EachSystemReadsTheOthersFileAndWritesItsOwn) {
  const std::string gbk = "; \xD7\xA2\xCA\xCD\r\n[" + kSection936 + "]\r\n" + kKey936 + "=5\r\n";
  const std::string utf8 = "; 注释\r\n[设置]\r\n通道=5\r\n";
  const std::string bom = "\xEF\xBB\xBF" + utf8;
  // No [设置] in any reading: the file is kept as the system reads it.
  const std::string no_section = "[other]\r\nx=1\r\n";
  struct Case {
    const char* file;
    const std::string& bytes;
    unsigned code_page;
    const char* value;
    bool own;  // in the system's own encoding: written back as it is
  };
  const Case cases[] = {
      {"GBK", gbk, 936, "5", true},
      {"GBK", gbk, 65001, "5", false},
      {"GBK", gbk, 1252, "5", true},
      {"UTF-8", utf8, 936, "5", false},
      {"UTF-8", utf8, 65001, "5", true},
      {"UTF-8", utf8, 1252, "5", false},
      {"BOM", bom, 936, "5", true},
      {"BOM", bom, 65001, "5", true},
      {"no section", no_section, 936, "", true},
      {"no section", no_section, 65001, "", true},
  };
  for (const Case& c : cases) {
    const std::string text = win32::settings_text_from_file(c.bytes, c.code_page);
    EXPECT_EQ(profile_value(text, kSettingsSection, kDeviceKey, ""), c.value)
        << c.file << " file under code page " << c.code_page;
    if (c.own) {
      EXPECT_EQ(win32::settings_text_to_file(text, c.code_page), c.bytes)
          << c.file << " file under code page " << c.code_page << " written back";
    }
  }

  // A UTF-8 file on a Chinese PC and a GBK file on a UTF-8 PC: the next write
  // is in the system's own code page, every line kept.
  const std::string changed = with_profile_value(win32::settings_text_from_file(utf8, 936),
                                                 kSettingsSection, kDeviceKey, "2", "\r\n");
  EXPECT_EQ(win32::settings_text_to_file(changed, 936),
            "; \xD7\xA2\xCA\xCD\r\n[" + kSection936 + "]\r\n" + kKey936 + "=2\r\n");
  const std::string changed_back = with_profile_value(win32::settings_text_from_file(gbk, 65001),
                                                      kSettingsSection, kDeviceKey, "2", "\r\n");
  EXPECT_EQ(win32::settings_text_to_file(changed_back, 65001), "; 注释\r\n[设置]\r\n通道=2\r\n");
}

}  // namespace
}  // namespace sb
