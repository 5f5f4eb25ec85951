// The Board's wiring over fakes: what each bound key runs, and what the
// notice line says after a device pick.
#include "app/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "assets/clip_catalogue.h"
#include "tests/support/fake_device_list.h"
#include "tests/support/fake_engine.h"
#include "tests/support/fake_keyboard_sampler.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_thread_starter.h"
#include "tests/support/fake_timer_starter.h"
#include "ui/shell/ui_hand_over.h"
#include "ui/shell/window_visibility.h"

namespace sb {
namespace {

class FakeHotkeys final : public SystemHotkeys {
 public:
  HotkeyRegistry& registry() override { return registry_; }
  void watch_status(std::function<void(const HotkeyStatus&)> listener) override {
    HotkeyStatus everywhere;
    everywhere.source = "fake";
    everywhere.reach = HotkeyReach::global;
    if (listener) listener(everywhere);
  }

  FakeKeyboardSampler keys;
  FakeTimerStarter timer;
  FakeThreadStarter threads;

 private:
  HotkeyRegistry registry_{keys, timer, threads};
};

class FakeWindow final : public WindowVisibility, public UiHandOver {
 public:
  bool visible() const override { return shown; }
  void set_visible(bool s) override { shown = s; }
  void run(std::function<void()> work) override { work(); }
  bool shown = true;
};

// The window's side of the creation sequence: only the list and the keys.
class Steps final : public CreationSteps {
 public:
  explicit Steps(Board& board) : board_(board) {}
  void register_hotkeys() override { board_.register_hotkeys(); }
  void apply_visual_style() override {}
  void init_decorations() override {}
  void set_tray_icon() override {}
  DeviceListPort& device_list() override { return list; }
  void set_slider_position(int) override {}
  void focus_window() override {}
  void* window_handle() override { return nullptr; }
  FakeDeviceList list;

 private:
  Board& board_;
};

// A created board over fakes, its window shown and its keys registered.
struct Fixture {
  explicit Fixture(std::optional<EnginePassedOver> passed = {}) : passed_over(std::move(passed)) {
    auto owned_engine = std::make_unique<FakeEngine>();
    auto owned_hotkeys = std::make_unique<FakeHotkeys>();
    engine = owned_engine.get();
    hotkeys = owned_hotkeys.get();
    engine->set_devices({{1, "默认设备"}, {2, "耳机"}});
    board = std::make_unique<Board>(BoardParts{platform,
                                               {"/board/配置.ini", "/board", {}},
                                               library,
                                               std::move(owned_engine),
                                               {},
                                               nullptr,
                                               std::move(owned_hotkeys),
                                               [this] { return passed_over; }});
    board->attach_shell(window, window, {});
    board->show_notices_with([this](const Notice& n) { notices.push_back(n.line); });
    steps = std::make_unique<Steps>(*board);
    board->creation_sequence(*steps);
    engine->clear_calls();
    start_notices = std::move(notices);
    notices.clear();
  }

  void press(std::uint8_t key) {
    hotkeys->keys.hold_only({key});
    hotkeys->timer.tick();
    hotkeys->keys.release_all();
    hotkeys->timer.tick();
    hotkeys->threads.run_all();
  }

  FakePlatform platform;
  const std::array<unsigned char, 4> library{{'E', 'L', 'F', '!'}};
  FakeEngine* engine = nullptr;
  FakeHotkeys* hotkeys = nullptr;
  FakeWindow window;
  std::unique_ptr<Board> board;
  std::unique_ptr<Steps> steps;
  std::optional<EnginePassedOver> passed_over;
  std::vector<std::string> notices, start_notices;
};

bool starts_with_any(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& c) { return c.starts_with(prefix); });
}

// Each key does what its button does: the same clip as the sound button the
// catalogue lists, the stop button's stop, the hidden button's toggle.
TEST(BoardKeys, EveryBoundKeyRunsItsButton) {
  enum class Does { play, stop, toggle };
  struct Case {
    std::uint8_t key;
    Does does;
    int button;  // 按钮N for a clip
  };
  const Case cases[] = {{121, Does::toggle, 0}, {116, Does::play, 1}, {117, Does::play, 2},
                        {118, Does::play, 3},   {119, Does::play, 4}, {120, Does::play, 5},
                        {114, Does::play, 12},  {115, Does::stop, 0}};
  Fixture f;
  ASSERT_EQ(f.hotkeys->registry().entries().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    f.engine->clear_calls();
    const bool shown = f.window.shown;
    f.press(c.key);
    const auto calls = f.engine->calls();
    switch (c.does) {
      case Does::play: {
        const CatalogueRow* row = catalogue_row_of_button(c.button);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(starts_with_any(
            calls, "StreamCreateFile(1," + FakeEngine::pointer_text(row->clip.data()) + ","))
            << testing::PrintToString(calls);
        EXPECT_EQ(f.window.shown, shown);
        break;
      }
      case Does::stop:
        EXPECT_TRUE(starts_with_any(calls, "ChannelStop(")) << testing::PrintToString(calls);
        EXPECT_FALSE(starts_with_any(calls, "StreamCreateFile("));
        EXPECT_EQ(f.window.shown, shown);
        break;
      case Does::toggle:
        EXPECT_TRUE(calls.empty()) << testing::PrintToString(calls);
        EXPECT_NE(f.window.shown, shown);
        break;
    }
  }
}

// A pick that cannot be saved says so on the notice line until a pick is
// saved again; the device is opened either way.
TEST(BoardPick, APickThatCannotBeSavedIsToldUntilOneIs) {
  Fixture f;
  f.platform.read_only.insert("/board");
  EXPECT_FALSE(f.board->switch_output_device(2).ok());
  f.board->handlers().device_selected(2);
  EXPECT_TRUE(f.engine->is_open());
  EXPECT_EQ(f.notices, std::vector<std::string>{kPickNotSaved});

  f.platform.read_only.clear();
  f.board->handlers().device_selected(1);
  EXPECT_EQ(f.notices, (std::vector<std::string>{kPickNotSaved, ""}));
  EXPECT_EQ(f.platform.files.count("/board/配置.ini"), 1u);
}

// Keys that do not reach a program run as administrator are told on the
// notice line for the session; a pick that cannot be saved speaks first
// while it lasts.
TEST(BoardKeys, KeysOutOfReachOfAnElevatedProgramAreToldForTheSession) {
  Fixture f;
  f.board->tell_keys_out_of_reach();
  EXPECT_EQ(f.notices, std::vector<std::string>{kKeysMissElevatedPrograms});
  f.platform.read_only.insert("/board");
  f.board->handlers().device_selected(2);
  f.platform.read_only.clear();
  f.board->handlers().device_selected(1);
  EXPECT_EQ(f.notices, (std::vector<std::string>{kKeysMissElevatedPrograms, kPickNotSaved,
                                                 kKeysMissElevatedPrograms}));
}

// An engine file passed over for our own engine is told once the creation
// sequence has loaded the engine, in one sentence that says where the file
// lies and why; a pick that cannot be saved speaks first while it lasts.
TEST(BoardEngine, AnEngineFilePassedOverIsToldWhereItLiesAndWhy) {
  const auto passed = [](const char* file, const char* missing) {
    return EnginePassedOver{file, missing, Status::failure("load", 0, "refused"),
                            "/local/qinglan-soundboard/bass.dll"};
  };
  const struct {
    const char* what;
    std::optional<EnginePassedOver> passed;
    const char* line;  // nullptr: nothing told
  } cases[] = {
      {"the engine beside the program is used", std::nullopt, nullptr},
      {"beside the program, lacking a function", passed("/board/bass.dll", "BASS_ChannelPlay"),
       "程序旁的bass.dll缺少输出命令“BASS_ChannelPlay”，没有使用它，已改用本程序自带的音效引擎"},
      {"in the per-user folder, not loadable", passed("/local/qinglan-soundboard/bass.dll", ""),
       "引擎文件夹中的bass.dll无法载入，没有使用它，已改用本程序自带的音效引擎"},
#ifdef _WIN32
      {"beside the program, built for the other processor",
       EnginePassedOver{"/board/bass.dll", "", Status::failure("load", 193, "bad format"), "/x"},
       "程序旁的bass.dll与本程序的位数不符，没有使用它，已改用本程序自带的音效引擎"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f(c.passed);
    const auto told = std::find_if(f.start_notices.begin(), f.start_notices.end(),
                                   [](const std::string& line) { return !line.empty(); });
    if (c.line == nullptr) {
      EXPECT_EQ(told, f.start_notices.end());
      continue;
    }
    ASSERT_NE(told, f.start_notices.end());
    EXPECT_EQ(*told, c.line);
    EXPECT_EQ(f.start_notices.back(), c.line) << "the line stays";

    f.platform.read_only.insert("/board");
    f.board->handlers().device_selected(2);
    f.platform.read_only.clear();
    f.board->handlers().device_selected(1);
    EXPECT_EQ(f.notices, (std::vector<std::string>{kPickNotSaved, c.line}));
  }
}

}  // namespace
}  // namespace sb
