#include "settings/program_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sb {
namespace {

struct TableProbe final : FolderProbe {
  std::set<std::filesystem::path> writable_dirs;
  std::set<std::filesystem::path> files;
  std::map<std::string, std::string, std::less<>> variables;

  bool writable(const std::filesystem::path& dir) override { return writable_dirs.count(dir) > 0; }
  bool exists(const std::filesystem::path& file) override { return files.count(file) > 0; }
  std::optional<std::string> variable(std::string_view name) override {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
};

struct Case {
  const char* what;
  bool folder_writable;
  bool engine_beside;
  std::map<std::string, std::string, std::less<>> variables;
  const char* settings_file;
  const char* engine_dir;
};

const char* const kExe = "/usr/lib/qinglan-soundboard";

TEST(ProgramFolders, ChoosesWhereSettingsAndEngineLive) {
  const std::map<std::string, std::string, std::less<>> home = {{"HOME", "/home/u"}};
  const std::map<std::string, std::string, std::less<>> xdg = {
      {"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}};
  const Case cases[] = {
      {"writable folder: everything beside the executable, whatever the environment",
       true, false, xdg, "/usr/lib/qinglan-soundboard/配置.ini", kExe},
      {"writable folder with the engine beside it", true, true, home,
       "/usr/lib/qinglan-soundboard/配置.ini", kExe},
      {"installed with the engine: settings per user, engine where it lies", false, true, home,
       "/home/u/.config/qinglan-soundboard/配置.ini", kExe},
      {"installed without the engine: it goes to the per-user data folder", false, false, home,
       "/home/u/.config/qinglan-soundboard/配置.ini", "/home/u/.local/share/qinglan-soundboard"},
      {"XDG variables win over HOME", false, false, xdg, "/cfg/qinglan-soundboard/配置.ini",
       "/data/qinglan-soundboard"},
      {"relative XDG variables are ignored", false, false,
       {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}},
       "/home/u/.config/qinglan-soundboard/配置.ini", "/home/u/.local/share/qinglan-soundboard"},
      {"XDG variables alone, no HOME", false, false,
       {{"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}},
       "/cfg/qinglan-soundboard/配置.ini", "/data/qinglan-soundboard"},
      {"no usable home: beside the executable, as before", false, false, {{"HOME", "relative"}},
       "/usr/lib/qinglan-soundboard/配置.ini", kExe},
  };
  for (const Case& c : cases) {
    TableProbe probe;
    if (c.folder_writable) probe.writable_dirs.insert(kExe);
    if (c.engine_beside) probe.files.insert(std::filesystem::path(kExe) / "bass.dll");
    probe.variables = c.variables;
    const ProgramFolders got = choose_program_folders(kExe, probe);
    EXPECT_EQ(got.settings_file, std::filesystem::path(c.settings_file)) << c.what;
    EXPECT_EQ(got.engine_dir, std::filesystem::path(c.engine_dir)) << c.what;
  }
}

// The probe this build uses, on real folders: a read-only folder (as seen by
// someone other than root) is not writable, the test's own temporary is.
TEST(ProgramFolders, PlatformProbeSeesRealFolders) {
  FolderProbe& probe = platform_folder_probe();
  const auto tmp = std::filesystem::temp_directory_path();
  EXPECT_TRUE(probe.writable(tmp));
  EXPECT_FALSE(probe.writable(tmp / "no such folder here"));
  EXPECT_TRUE(probe.exists(tmp));
  EXPECT_FALSE(probe.exists(tmp / "no such folder here"));
  EXPECT_EQ(probe.variable("SB_SURELY_UNSET_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace sb
