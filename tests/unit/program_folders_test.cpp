/*
 * Runs choose_program_folders against a fake platform and checks the three paths it returns:
 * settings file, engine folder and fallback engine folder. A single table drives a single test,
 * where a row's flags set up the platform and its strings are the expected paths. The platform's
 * log has to be empty afterwards, so a choice that writes something fails as well.
 */
#include "settings/program_folders.h"

#include <gtest/gtest.h>

#include "platform/utf8_path.h"
#include "tests/support/fake_platform.h"

namespace sb {
namespace {

struct Case {
  const char* what;
  bool folder_writable;
  bool engine_beside;
  bool user_folders;  // the system offers per-user folders
  const char* settings_file;
  const char* engine_dir;
  const char* engine_fallback_dir;  // "" for none
};

const char* const kExe = "/opt/qinglan-soundboard";

// The same rule on every platform; only where the per-user folders lie differs
// (the platform's own tests cover that).
TEST(ProgramFolders, ChoosesWhereSettingsAndEngineLive) {
  const Case cases[] = {
      {"writable folder: everything beside the executable, the per-user folder in reserve", true,
       false, true, "/opt/qinglan-soundboard/配置.ini", kExe, "/local/qinglan-soundboard"},
      {"writable folder with the engine beside it", true, true, true,
       "/opt/qinglan-soundboard/配置.ini", kExe, "/local/qinglan-soundboard"},
      {"installed with the engine: settings per user, engine where it lies", false, true, true,
       "/roaming/qinglan-soundboard/配置.ini", kExe, "/local/qinglan-soundboard"},
      {"installed without the engine: it goes to the per-user engine folder", false, false, true,
       "/roaming/qinglan-soundboard/配置.ini", "/local/qinglan-soundboard", ""},
      {"writable folder, no per-user folders: nothing in reserve", true, false, false,
       "/opt/qinglan-soundboard/配置.ini", kExe, ""},
      {"no per-user folders: beside the executable, as before", false, false, false,
       "/opt/qinglan-soundboard/配置.ini", kExe, ""},
  };
  for (const Case& c : cases) {
    // A new platform for each row keeps the files, the read-only marks and the log of one case out
    // of the next.
    FakePlatform platform;
    platform.folders.insert(kExe);
    // The folder itself exists in every case; a row can merely make it read-only.
    if (!c.folder_writable) platform.read_only.insert(kExe);
    if (c.engine_beside) platform.files[std::filesystem::path(kExe) / "bass.dll"] = "MZ";
    if (c.user_folders)
      platform.user_folders = {{UserFolder::settings, "/roaming"}, {UserFolder::engine, "/local"}};
    const ProgramFolders got = choose_program_folders(kExe, platform);
    // The settings file name holds non-ASCII characters, so its expected text goes through
    // utf8_path. The folder names are plain ASCII and become paths directly.
    EXPECT_EQ(got.settings_file, utf8_path(c.settings_file)) << c.what;
    EXPECT_EQ(got.engine_dir, std::filesystem::path(c.engine_dir)) << c.what;
    EXPECT_EQ(got.engine_fallback_dir, std::filesystem::path(c.engine_fallback_dir)) << c.what;
    EXPECT_TRUE(platform.log().empty()) << c.what << ": the choice writes nothing";
  }
}

}  // namespace
}  // namespace sb
