#include "app/board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/engine_deployment.h"
#include "tests/support/fake_device_list.h"
#include "tests/support/fake_engine.h"
#include "tests/support/fake_platform.h"
#include "settings/settings_file.h"
#include "audio_test_folder.h"
#include "app/hotkey_wiring.h"

namespace sb {
namespace {

using testing::TestFolder;

// Nothing here dereferences this address. Its value reappears in the logged Init call, which shows
// that window_handle() was passed on.
void* const kWindow = reinterpret_cast<void*>(0x7a11);

// One log for the engine, the list, the window's steps and the attributes, so
// the order across all of them shows.
class RecordingSteps final : public CreationSteps, public PlatformWrapper {
 public:
  RecordingSteps(std::vector<std::string>& log, const std::filesystem::path& folder)
      : PlatformWrapper(Platform::system()), log_(log), folder_(folder) {
    list.observer = [this](const std::string& s) { log_.push_back(s); };
  }
  void register_hotkeys() override {
    // The library must be in place before anything could reach the engine.
    const bool deployed = std::filesystem::exists(engine_library_path(folder_));
    log_.push_back(deployed ? "register_hotkeys" : "register_hotkeys before deployment");
  }
  void apply_visual_style() override { log_.push_back("apply_visual_style"); }
  void init_decorations() override { log_.push_back("init_decorations"); }
  void set_tray_icon() override { log_.push_back("set_tray_icon"); }
  DeviceListPort& device_list() override { return list; }
  void set_slider_position(int position) override {
    log_.push_back("set_slider_position(" + std::to_string(position) + ") at volume " +
                   std::to_string(playback->current_volume()));
  }
  void focus_window() override { log_.push_back("focus_window"); }
  void* window_handle() override { return kWindow; }
  Status set_hidden_only(const std::filesystem::path& file) override {
    log_.push_back("set_hidden_only(" + file.filename().string() + ")");
    return PlatformWrapper::set_hidden_only(file);
  }

  FakeDeviceList list;
  const Playback* playback = nullptr;  // the board's, once it exists

 private:
  std::vector<std::string>& log_;
  std::filesystem::path folder_;
};

// A Board over `engine` (moved in; the test keeps looking at it) and
// `platform`, with no sound server and no keys.
std::unique_ptr<Board> board_over(std::unique_ptr<FakeEngine>& engine, Platform& platform,
                                  ProgramFolders folders, std::span<const unsigned char> library,
                                  std::function<void(const std::filesystem::path&)> moved = {}) {
  return std::make_unique<Board>(BoardParts{platform,
                                            std::move(folders),
                                            library,
                                            std::move(engine),
                                            std::move(moved),
                                            nullptr,
                                            nullptr,
                                            {}});
}

TEST(CreationSequence, RunsTheElevenStepsInOrder) {
  TestFolder folder;
  std::vector<std::string> log;
  auto owned = std::make_unique<FakeEngine>();
  FakeEngine& engine = *owned;
  engine.set_devices({{1, "默认设备"}, {3, "耳机"}});
  engine.set_observer([&](const std::string& s) { log.push_back(s); });
  RecordingSteps steps(log, folder.path());
  const std::array<unsigned char, 4> library = {'E', 'L', 'F', '!'};
  auto board = board_over(owned, steps, portable_folders(folder.path()), library);
  const Playback& playback = board->playback();
  steps.playback = &playback;

  board->creation_sequence(steps);

  std::vector<std::string> expected = {"set_hidden_only(bass.dll)", "register_hotkeys",
                                       "apply_visual_style", "init_decorations", "set_tray_icon"};
  for (int n = 1; n <= 128; ++n) {
    expected.push_back("GetDeviceInfo(" + std::to_string(n) + ")");
    if (n == 1) expected.push_back("add_item(默认设备,1)");
    if (n == 3) expected.push_back("add_item(耳机,3)");
  }
  expected.push_back("Init(-1,44100,0," + FakeEngine::pointer_text(kWindow) + "," +
                     FakeEngine::pointer_text(nullptr) + ")");
  expected.push_back("set_current_item(0)");
  expected.push_back("set_slider_position(50) at volume 1.000000");
  expected.push_back("focus_window");
  EXPECT_EQ(log, expected);

  EXPECT_EQ(testing::read_file(engine_library_path(folder.path())), "ELF!");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"bass.dll"}) << "no settings file yet";
  EXPECT_EQ(playback.current_volume(), 1.0f);
  EXPECT_EQ(playback.current_stream(), 0u);
}

TEST(CreationSequence, OpensTheStoredDevice) {
  TestFolder folder;
  testing::write_settings(settings_path(folder.path()), "[设置]\n通道=3\n");
  std::vector<std::string> log;
  auto owned = std::make_unique<FakeEngine>();
  FakeEngine& engine = *owned;
  engine.set_devices({{1, "a"}, {2, "b"}, {3, "c"}});
  RecordingSteps steps(log, folder.path());
  auto board = board_over(owned, steps, portable_folders(folder.path()), {});
  steps.playback = &board->playback();
  board->creation_sequence(steps);
  EXPECT_EQ(steps.list.current_position(), 2);
  EXPECT_TRUE(engine.is_open());
}

// An installed board: the settings and a missing engine live in per-user
// folders that may not exist yet; nothing is written beside the executable.
TEST(CreationSequence, UsesPerUserFoldersWhenGiven) {
  TestFolder folder;
  const auto program = folder / "program";
  const auto config = folder / "config" / "qinglan-soundboard";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(config);
  testing::write_settings(settings_path(config), "[设置]\n通道=2\n");
  const ProgramFolders folders{settings_path(config), folder / "data" / "qinglan-soundboard", {}};
  std::vector<std::string> log;
  auto engine = std::make_unique<FakeEngine>();
  engine->set_devices({{1, "a"}, {2, "b"}});
  RecordingSteps steps(log, folders.engine_dir);
  const std::array<unsigned char, 4> library = {'E', 'L', 'F', '!'};
  auto board = board_over(engine, steps, folders, library);
  steps.playback = &board->playback();

  board->creation_sequence(steps);

  EXPECT_EQ(testing::read_file(engine_library_path(folders.engine_dir)), "ELF!");
  EXPECT_EQ(steps.list.current_position(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(program));
  EXPECT_NE(std::find(log.begin(), log.end(), "register_hotkeys"), log.end())
      << "the library was not in place before the hotkeys";
}

// The program's folder looked writable, but the engine file could not be put
// there: it goes to the per-user folder, and the engine is told to load it
// from there before anything can call it.
TEST(CreationSequence, AnEngineThatCannotBeDeployedBesideTheProgramMovesBeforeTheHotkeys) {
  std::vector<std::string> log;
  FakePlatform platform;
  platform.read_only.insert("/board");
  auto engine = std::make_unique<FakeEngine>();
  RecordingSteps steps(log, "/local/qinglan-soundboard");
  const std::array<unsigned char, 4> library = {'E', 'L', 'F', '!'};
  const ProgramFolders folders{"/board/settings.ini", "/board", "/local/qinglan-soundboard"};
  auto board =
      board_over(engine, platform, folders, library, [&](const std::filesystem::path& dir) {
        log.push_back("engine_moved(" + dir.generic_string() + ")");
      });
  steps.playback = &board->playback();

  board->creation_sequence(steps);

  EXPECT_EQ(platform.files.at("/local/qinglan-soundboard/bass.dll"), "ELF!");
  const auto moved = std::find(log.begin(), log.end(), "engine_moved(/local/qinglan-soundboard)");
  // (The steps look for the file on disk, so they call it "before deployment".)
  const auto hotkeys = std::find_if(log.begin(), log.end(), [](const std::string& entry) {
    return entry.starts_with("register_hotkeys");
  });
  ASSERT_NE(moved, log.end());
  EXPECT_LT(moved - log.begin(), hotkeys - log.begin());
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// F10 brings back a hidden window only when it is seen in every application
// and, where the desktop grants the keys, when F10 is among them.
TEST(HotkeyWiring, F10ReachesAHiddenWindowOnlyWhenSeenEverywhere) {
  const auto status = [](HotkeyReach reach, bool by_desktop, std::vector<std::uint8_t> keys) {
    HotkeyStatus s;
    s.reach = reach;
    s.granted_by_desktop = by_desktop;
    // The label is a filler; the key codes are what the cases vary.
    for (auto k : keys) s.granted.push_back({k, "F"});
    return s;
  };
  EXPECT_TRUE(f10_seen_everywhere(status(HotkeyReach::global, false, {})));
  EXPECT_FALSE(f10_seen_everywhere(status(HotkeyReach::focus_only, false, {})));
  EXPECT_FALSE(f10_seen_everywhere(status(HotkeyReach::none, false, {})));
  // 121 is the virtual-key code of F10, while 116 and 117 are F5 and F6, so the next list lacks
  // it.
  EXPECT_TRUE(f10_seen_everywhere(status(HotkeyReach::global, true, {116, 121})));
  EXPECT_FALSE(f10_seen_everywhere(status(HotkeyReach::global, true, {116, 117})));
  // An empty list counts against F10 when the desktop grants the keys; without such a grant the
  // first case passes with the same empty list.
  EXPECT_FALSE(f10_seen_everywhere(status(HotkeyReach::global, true, {})));
}

}  // namespace
}  // namespace sb
