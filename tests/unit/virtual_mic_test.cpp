#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/output_device_selector.h"
#include "audio/stored_output.h"
#include "audio/virtual_mic/mic_keeper.h"
#include "audio/virtual_mic/module_plan.h"
#include "audio/virtual_mic/virtual_mic.h"
#include "settings/settings_file.h"
#include "tests/support/fake_device_list.h"
#include "tests/support/fake_engine.h"
#include "tests/support/fake_sound_server.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using virtual_mic::Plan;
using virtual_mic::plan_close;
using virtual_mic::plan_open;
using virtual_mic::wanted_modules;

// The set a board makes for the fake server's defaults, as loaded modules.
std::vector<LoadedModule> loaded_set(std::uint32_t first, std::string_view sink = "speakers",
                                     std::string_view source = "headset_mic") {
  // Indexes count up from `first` in loading order, so loaded_set(10) is 10 for the mix, 11
  // effects, 12 listen, 13 voice and 14 mic. The plans below are written in these numbers.
  std::vector<LoadedModule> set;
  for (const auto& spec : wanted_modules(sink, source))
    set.push_back({first++, spec.name, spec.argument});
  return set;
}

// A module worded by the test itself. Without the qinglan.vmic mark in `argument` it counts as
// somebody else's, whatever names it uses.
LoadedModule foreign(std::uint32_t index, std::string name, std::string argument) {
  return {index, std::move(name), std::move(argument)};
}

// --- which modules, with which arguments -----------------------------------

TEST(VirtualMicModules, EachPartNamesItsEndsAndCarriesTheMark) {
  struct Row {
    const char* module;
    std::vector<const char*> fragments;
  };
  const std::vector<Row> rows = {
      {"module-null-sink",
       {"sink_name=qinglan_vmic_mix ", "device.description=\"青岚音效（内部，勿选）\"",
        "qinglan.vmic=mix"}},
      {"module-remap-sink",
       {"sink_name=qinglan_vmic_effects ", "master=qinglan_vmic_mix ",
        "device.description=\"青岚音效-效果（内部，勿选）\"", "qinglan.vmic=effects"}},
      {"module-loopback",
       {"source=qinglan_vmic_effects.monitor ", "sink=speakers ", "latency_msec=20",
        "source_dont_move=true", "sink_dont_move=true", "qinglan.vmic=listen"}},
      {"module-loopback",
       {"source=headset_mic ", "sink=qinglan_vmic_mix ", "source_dont_move=true",
        "sink_dont_move=true", "qinglan.vmic=voice"}},
      {"module-remap-source",
       {"source_name=qinglan_vmic ", "master=qinglan_vmic_mix.monitor ",
        "device.description=\"青岚音效麦克风\"", "qinglan.vmic=mic"}},
  };
  const auto wanted = wanted_modules("speakers", "headset_mic");
  ASSERT_EQ(wanted.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(wanted[i].name, rows[i].module) << i;
    for (const char* fragment : rows[i].fragments)
      EXPECT_THAT(wanted[i].argument, HasSubstr(fragment)) << wanted[i].name;
  }
  // The host's voice never reaches the host's output: only the effects'
  // monitor feeds the default sink.
  for (const auto& spec : wanted) {
    if (spec.argument.find("sink=speakers") != std::string::npos) {
      EXPECT_THAT(spec.argument, HasSubstr("source=qinglan_vmic_effects.monitor"));
    }
  }
  // A missing end leaves its loopback out, and only it.
  const auto roles = [](const std::vector<virtual_mic::ModuleSpec>& specs) {
    std::vector<std::string> out;
    for (const auto& spec : specs)
      out.push_back(virtual_mic::role_of({0, spec.name, spec.argument}));
    return out;
  };
  EXPECT_THAT(roles(wanted_modules("", "headset_mic")),
              ElementsAre("mix", "effects", "voice", "mic"));
  EXPECT_THAT(roles(wanted_modules("speakers", "")),
              ElementsAre("mix", "effects", "listen", "mic"));
}

TEST(VirtualMicModules, OurSinksAreKnownByTheNamesTheEngineListsThemBy) {
  for (const char* listed : {"青岚音效-效果（内部，勿选）", "青岚音效-效果（内部，勿选） (3)",
                             "青岚音效（内部，勿选）", "青岚音效-效果", "青岚音效麦克风-混音"})
    EXPECT_TRUE(virtual_mic::is_our_output(listed)) << listed;
  for (const char* listed : {"默认设备", "扬声器 (USB)", "青岚音效麦克风"})
    EXPECT_FALSE(virtual_mic::is_our_output(listed)) << listed;
}

// --- what to reuse, replace and leave alone --------------------------------

TEST(VirtualMicPlan, KeepsWhatIsWholeMakesWhatIsMissingAndLeavesOthersAlone) {
  const auto wanted = wanted_modules("speakers", "headset_mic");
  const LoadedModule users_sink = foreign(3, "module-null-sink", "sink_name=obs_out");
  // Looks like ours by the names it uses, but carries no mark: a user's own.
  const LoadedModule users_loopback =
      foreign(4, "module-loopback", "source=qinglan_vmic_effects.monitor sink=headphones");
  auto with = [&](std::vector<LoadedModule> ours) {
    ours.insert(ours.begin(), {users_sink, users_loopback});
    return ours;
  };
  auto set_without = [](std::vector<std::size_t> gone) {
    auto set = loaded_set(10);
    for (auto at = gone.rbegin(); at != gone.rend(); ++at)
      set.erase(set.begin() + static_cast<std::ptrdiff_t>(*at));
    return set;
  };
  auto other_mic = loaded_set(10, "speakers", "usb_mic");
  auto two_sets = loaded_set(10);
  for (const auto& m : loaded_set(20)) two_sets.push_back(m);
  auto old_mix = loaded_set(10);
  old_mix[0].argument += " older";
  auto old_effects = loaded_set(10);
  old_effects[1].argument += " older";
  const auto only = [&](std::vector<std::size_t> parts) {
    std::vector<virtual_mic::ModuleSpec> some;
    for (std::size_t i : parts) some.push_back(wanted[i]);
    return some;
  };

  struct Case {
    const char* name;
    std::vector<LoadedModule> loaded;
    Plan plan;
  };
  const std::vector<Case> cases = {
      {"nothing_yet", with({}), {{}, wanted}},
      {"whole_set_taken_over", with(loaded_set(10)), {}},
      {"microphone_loopback_gone", with(set_without({3})), {{}, only({3})}},
      {"output_loopback_gone", with(set_without({2})), {{}, only({2})}},
      {"killed_midway", with(set_without({2, 3, 4})), {{}, only({2, 3, 4})}},
      {"other_microphone_replaced", with(other_mic), {{13}, only({3})}},
      {"two_sets_become_one", with(two_sets), {{24, 23, 22, 21, 20}, {}}},
      {"a_new_mix_takes_everything_anew", with(old_mix), {{14, 13, 12, 11, 10}, wanted}},
      {"a_new_effects_sink_takes_its_listener", with(old_effects), {{12, 11}, only({1, 2})}},
      {"mix_gone_all_anew", with(set_without({0})), {{14, 13, 12, 11}, wanted}},
  };
  for (const Case& c : cases) EXPECT_EQ(plan_open(c.loaded, wanted), c.plan) << c.name;
}

TEST(VirtualMicPlan, EndsComeFromTheSetThenTheLastMadeThenTheDefaults) {
  using virtual_mic::choose_ends;
  using virtual_mic::Ends;
  const std::vector<std::string> sinks = {"speakers", "headphones", "qinglan_vmic_mix"};
  const std::vector<SourceEntry> sources = {{"headset_mic", false},
                                            {"usb_mic", false},
                                            {"speakers.monitor", true},
                                            {"qinglan_vmic", false}};
  struct Case {
    const char* name;
    Ends loaded, last, defaults, chosen;
  };
  const std::vector<Case> cases = {
      {"defaults_first_time", {}, {}, {"speakers", "headset_mic"}, {"speakers", "headset_mic"}},
      {"a_set_is_taken_as_it_is",
       {"headphones", "usb_mic"},
       {},
       {"speakers", "headset_mic"},
       {"headphones", "usb_mic"}},
      {"a_microphone_that_came_back",
       {"headphones", ""},
       {"speakers", "usb_mic"},
       {"speakers", "headset_mic"},
       {"headphones", "usb_mic"}},
      {"gone_ends_fall_to_the_defaults",
       {"gone_sink", "gone_mic"},
       {"gone_sink", "gone_mic"},
       {"speakers", "headset_mic"},
       {"speakers", "headset_mic"}},
      {"a_monitor_is_no_microphone", {}, {}, {"speakers", "speakers.monitor"}, {"speakers", ""}},
      {"ours_never", {}, {}, {"qinglan_vmic_mix", "qinglan_vmic"}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_ends(c.loaded, c.last, c.defaults, sinks, sources), c.chosen) << c.name;
  EXPECT_EQ(virtual_mic::ends_of(loaded_set(10, "headphones", "usb_mic")),
            (Ends{"headphones", "usb_mic"}));
}

TEST(VirtualMicPlan, ClosingTakesOursLastMadeFirstAndNothingElse) {
  std::vector<LoadedModule> loaded = loaded_set(10);
  // The two strangers use our names and lie on both sides of our set, with indexes 30 and 2, so
  // neither a name nor a position can decide what is ours.
  loaded.push_back(foreign(30, "module-loopback", "source=qinglan_vmic.monitor sink=x"));
  loaded.insert(loaded.begin(), foreign(2, "module-null-sink", "sink_name=qinglan_vmic_mix"));
  EXPECT_EQ(plan_close(loaded).unload, (std::vector<std::uint32_t>{14, 13, 12, 11, 10}));
  EXPECT_TRUE(plan_close({foreign(2, "module-null-sink", "sink_name=a")}).unload.empty());
}

// --- making it on a server -------------------------------------------------

TEST(VirtualMic, OpensTheSetTakesItOverAndClosesOnlyWhatIsOurs) {
  FakeSoundServer server;
  server.add_module("module-null-sink", "sink_name=obs_out");
  VirtualMic mic(server);
  EXPECT_TRUE(mic.offered());
  const auto made = mic.open();
  EXPECT_EQ(made.refused, std::nullopt);
  EXPECT_TRUE(made.new_output);
  EXPECT_TRUE(mic.is_open());
  EXPECT_THAT(server.calls, ElementsAre("load(module-null-sink)", "load(module-remap-sink)",
                                        "load(module-loopback)", "load(module-loopback)",
                                        "load(module-remap-source)"));
  server.calls.clear();
  VirtualMic next_board(server);
  const auto taken = next_board.open();
  EXPECT_EQ(taken.refused, std::nullopt);
  EXPECT_FALSE(taken.new_output) << "a whole set is taken over";
  EXPECT_TRUE(server.calls.empty());
  EXPECT_TRUE(next_board.close());
  EXPECT_FALSE(next_board.is_open());
  ASSERT_EQ(server.loaded.size(), 1u);
  EXPECT_EQ(server.loaded[0].argument, "sink_name=obs_out");
}

TEST(VirtualMic, SaysWhyAndMakesNothingWhenItCannotBeMade) {
  struct Case {
    const char* name;
    std::function<void(FakeSoundServer&)> setup;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"server_down", [](FakeSoundServer& s) { s.up = false; }, "连接不上声音服务器"},
      {"refused", [](FakeSoundServer& s) { s.refused.insert("module-remap-source"); },
       "声音服务器拒绝"},
      {"no_microphone", [](FakeSoundServer& s) { s.server_defaults.default_source.clear(); },
       "没有找到麦克风"},
      {"monitor_as_input",
       [](FakeSoundServer& s) { s.server_defaults.default_source = "speakers.monitor"; },
       "不是麦克风"},
      {"ours_as_default",
       [](FakeSoundServer& s) { s.server_defaults.default_source = "qinglan_vmic"; },
       "青岚音效麦克风自己"},
  };
  for (const Case& c : cases) {
    FakeSoundServer server;
    c.setup(server);
    VirtualMic mic(server);
    const auto notice = mic.open().refused;
    ASSERT_TRUE(notice.has_value()) << c.name;
    EXPECT_THAT(notice->line, HasSubstr(c.says)) << c.name;
    EXPECT_THAT(notice->line, HasSubstr("音效改在默认输出播放")) << c.name;
    EXPECT_FALSE(mic.is_open()) << c.name;
    EXPECT_TRUE(server.loaded.empty()) << c.name;
  }
}

TEST(VirtualMic, AnUnpluggedMicrophoneKeepsTheRestUntilItIsBack) {
  FakeSoundServer server;
  VirtualMic mic(server);
  ASSERT_EQ(mic.open().refused, std::nullopt);
  EXPECT_EQ(mic.check(), std::nullopt);
  server.unplug_source("headset_mic");
  server.server_defaults.default_source = "speakers.monitor";  // what the server falls back to
  const auto notice = mic.check();
  ASSERT_TRUE(notice.has_value());
  EXPECT_THAT(notice->line, HasSubstr("麦克风断开了"));
  EXPECT_FALSE(mic.is_open());
  EXPECT_EQ(mic.check(), std::nullopt) << "said once";
  // A recording of the microphone keeps its stream: the rest stays.
  EXPECT_TRUE(mic.open().refused.has_value());
  EXPECT_EQ(server.loaded.size(), 4u);
  // Back under its name (not the default now): only its loopback is made.
  server.source_list.push_back({"headset_mic", false});
  server.calls.clear();
  const auto back = mic.open();
  EXPECT_EQ(back.refused, std::nullopt);
  EXPECT_FALSE(back.new_output);
  EXPECT_THAT(server.calls, ElementsAre("load(module-loopback)"));
  EXPECT_EQ(server.loaded.size(), 5u);
}

// --- the keeper's decisions --------------------------------------------------

std::string said(const MicReport& r) {
  return r.live ? "live " + std::to_string(r.set) : "down " + r.why.line;
}

TEST(MicKeeper, TakesOverRepairsRebuildsAndTakesDown) {
  struct Case {
    const char* name;
    std::function<void(FakeSoundServer&)> before;  // the server when the pick comes
    std::function<void(FakeSoundServer&)> then;    // what happens while it is live
    std::function<void(FakeSoundServer&)> after;   // and after one more pass
    std::vector<std::string> reports;              // starting with "live 1"
    std::size_t loads;                             // modules loaded in all
  };
  const auto leftovers = [](FakeSoundServer& s) {
    for (const auto& m : loaded_set(0)) s.add_module(m.name, m.argument);
  };
  const auto none = [](FakeSoundServer&) {};
  const std::vector<Case> cases = {
      {"made", none, none, none, {"live 1"}, 5},
      {"a_killed_boards_set_taken_over", leftovers, none, none, {"live 1"}, 0},
      {"a_half_set_made_whole",
       [&](FakeSoundServer& s) {
         leftovers(s);
         s.loaded.resize(2);
       },
       none,
       none,
       {"live 1"},
       3},
      {"server_restart_rebuilt",
       none,
       [](FakeSoundServer& s) {
         s.loaded.clear();
         s.up = false;
       },
       [](FakeSoundServer& s) { s.up = true; },
       {"live 1", "down 声音服务器断开了", "live 2"},
       10},
      {"microphone_replugged",
       none,
       [](FakeSoundServer& s) {
         s.unplug_source("headset_mic");
         s.server_defaults.default_source = "speakers.monitor";
       },
       [](FakeSoundServer& s) {
         s.source_list.push_back({"headset_mic", false});
       },
       {"live 1", "down 麦克风断开了", "live 1"},
       6},
      {"a_paused_server_keeps_it",
       none,
       [](FakeSoundServer& s) { s.paused = true; },
       [](FakeSoundServer& s) { s.paused = false; },
       {"live 1"},
       5},
      {"unloaded_by_someone_else",
       none,
       [](FakeSoundServer& s) { s.loaded.erase(s.loaded.begin() + 4); },
       none,
       {"live 1", "down 青岚音效麦克风被别的程序关掉了", "live 1"},
       6},
  };
  for (const Case& c : cases) {
    FakeSoundServer server;
    VirtualMic mic(server);
    std::vector<std::string> reports;
    MicKeeper keeper(
        mic, [](int) { return std::string(); },
        [&](const MicReport& r) { reports.push_back(said(r)); });
    c.before(server);
    keeper.want(true);
    keeper.step();
    c.then(server);
    keeper.step();
    c.after(server);
    keeper.step();
    keeper.step();  // nothing new: nothing said
    for (auto& r : reports) r = r.substr(0, r.find("，"));
    EXPECT_EQ(reports, c.reports) << c.name;
    EXPECT_EQ(static_cast<std::size_t>(
                  std::count_if(server.calls.begin(), server.calls.end(),
                                [](const std::string& call) { return call.starts_with("load("); })),
              c.loads)
        << c.name;
    EXPECT_EQ(server.loaded.size(), 5u) << c.name << ": exactly one set";
  }
}

TEST(MicKeeper, APickIsAlwaysAnsweredAndAnotherPickTakesItDown) {
  FakeSoundServer server;
  server.add_module("module-null-sink", "sink_name=obs_out");
  VirtualMic mic(server);
  std::vector<MicReport> reports;
  MicKeeper keeper(
      mic, [](int) { return std::string(); }, [&](const MicReport& r) { reports.push_back(r); });
  keeper.want(true);
  keeper.step();
  keeper.want(true);
  keeper.step();
  EXPECT_EQ(reports, (std::vector<MicReport>{{true, 1, {}}, {true, 1, {}}}));
  keeper.want(false);
  keeper.step();
  EXPECT_EQ(server.loaded.size(), 1u) << "only what is not ours stays";
  EXPECT_EQ(reports.size(), 2u);
}

TEST(MicKeeper, AnOutputTheEngineNeverListsIsMadeOnceMoreThenTheVoiceStays) {
  FakeSoundServer server;
  VirtualMic mic(server);
  std::vector<MicReport> reports;
  int looks = 0;
  MicKeeper keeper(
      mic,
      [&](int) {
        ++looks;
        return std::string("it lists 扬声器 (USB)");
      },
      [&](const MicReport& r) { reports.push_back(r); });
  keeper.want(true);
  keeper.step();
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "load(module-null-sink)"), 2);
  EXPECT_EQ(looks, 2);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].live);
  EXPECT_THAT(reports[0].why.line, HasSubstr("打不开青岚音效麦克风的输出"));
  EXPECT_THAT(reports[0].why.details, HasSubstr("it lists 扬声器 (USB)"));
  EXPECT_EQ(server.loaded.size(), 5u) << "the host's voice still reaches the microphone";
  server.calls.clear();
  keeper.step();
  EXPECT_TRUE(server.calls.empty()) << "looked again, nothing made again";
}

// --- the entry in the device list ------------------------------------------

void* const kWindow = reinterpret_cast<void*>(0x5150);

// The text the fake engine records for an Init call, which has to match character for character.
// Device -1 is the engine's default output.
std::string init_call(int device) {
  return "Init(" + std::to_string(device) + ",44100,0," + FakeEngine::pointer_text(kWindow) + "," +
         FakeEngine::pointer_text(nullptr) + ")";
}

class VirtualMicEntry : public ::testing::Test {
 protected:
  VirtualMicEntry() { engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}}); }
  OutputDeviceSelector& selector(FakeDeviceList& on) {
    if (!made)
      made.emplace(engine, Platform::system(), on, settings, kWindow,
                   VirtualMicHookup{&keeper, [this](const Notice& n) { notices.push_back(n); }});
    return *made;
  }
  // A start: the list is filled, the stored pick opened, and the keeper's
  // worker makes the microphone (its sink listed by the engine after the
  // system's outputs) and reports.
  void start(FakeDeviceList& on) {
    made.reset();
    auto& s = selector(on);
    DeviceInfo record{};
    s.fill_device_list(record);
    engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}, {3, mic_output}});
    engine.clear_calls();
    s.open_output_device();
    keeper.step();
  }
  void pick(int position) {
    list.pick(position);
    EXPECT_TRUE(selector(list).switch_output_device(list.current_value()).ok());
    keeper.step();
  }
  std::vector<std::string> inits() const {
    std::vector<std::string> out;
    for (const auto& c : engine.calls())
      if (c.starts_with("Init") || c.starts_with("Free")) out.push_back(c);
    return out;
  }
  std::string stored() const {
    return read_profile_string(Platform::system(), settings, kSettingsSection, kDeviceKey);
  }

  testing::TestFolder folder;
  std::filesystem::path settings = settings_path(folder.path());
  std::string mic_output = virtual_mic::kEffectsDescription;
  FakeEngine engine;
  FakeSoundServer server;
  VirtualMic mic{server};
  std::optional<OutputDeviceSelector> made;
  MicKeeper keeper{mic, [this](int) { return engine_misses_mic_output(engine, 1); },
                   [this](const MicReport& r) {
                     if (made) made->virtual_mic_changed(r);
                   }};
  FakeDeviceList list;
  std::vector<Notice> notices;
};

TEST_F(VirtualMicEntry, ListedAfterTheOutputsOnlyWhenTheServerCanMakeIt) {
  // A board before this one left the microphone: its sinks are no outputs
  // to pick.
  for (const auto& m : loaded_set(0)) server.add_module(m.name, m.argument);
  engine.set_devices({{1, "默认设备"},
                      {2, "扬声器 (USB)"},
                      {3, virtual_mic::kEffectsDescription},
                      {4, virtual_mic::kMixDescription}});
  auto& s = selector(list);
  DeviceInfo record{};
  s.fill_device_list(record);
  EXPECT_THAT(list.items,
              ElementsAre(std::pair<std::string, int>{"默认设备", 1},
                          std::pair<std::string, int>{"扬声器 (USB)", 2},
                          std::pair<std::string, int>{kVirtualMicLabel, kVirtualMicItem}));
  EXPECT_EQ(server.loaded.size(), 5u) << "filling the list takes nothing down";
  server.up = false;
  engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}});
  FakeDeviceList without;
  start(without);
  EXPECT_EQ(without.items.size(), 2u);
}

TEST_F(VirtualMicEntry, PickPlaysIntoItOnceLiveAndAnotherPickTakesItDown) {
  start(list);
  pick(2);
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(-1), "Free()", init_call(3)));
  EXPECT_EQ(server.loaded.size(), 5u);
  EXPECT_EQ(stored(), kVirtualMicSetting);
  EXPECT_EQ(notices.back(), Notice{});

  engine.clear_calls();
  pick(1);
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(2)));
  EXPECT_TRUE(server.loaded.empty());
  EXPECT_EQ(stored(), stored_output_text({"扬声器 (USB)", 0})) << "a system output, by its name";
}

TEST_F(VirtualMicEntry, TheStoredPickIsTakenOverAtStartAndStaysAtTheEnd) {
  testing::write_settings(settings, std::string("[设置]\n通道=") + kVirtualMicSetting + "\n");
  for (const auto& m : loaded_set(0)) server.add_module(m.name, m.argument);
  start(list);
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(3)));
  EXPECT_EQ(list.current_position(), 2);
  EXPECT_TRUE(server.calls.empty()) << "taken over as it is";
  EXPECT_TRUE(keeper.settle(std::chrono::milliseconds(10)));
  EXPECT_EQ(server.loaded.size(), 5u);
}

TEST_F(VirtualMicEntry, AnotherStoredPickTakesALeftoverDown) {
  testing::write_settings(settings, "[设置]\n通道=2\n");
  for (const auto& m : loaded_set(0)) server.add_module(m.name, m.argument);
  server.add_module("module-null-sink", "sink_name=obs_out");
  start(list);
  EXPECT_THAT(inits(), ElementsAre(init_call(2)));
  EXPECT_EQ(server.loaded.size(), 1u);
}

TEST_F(VirtualMicEntry, AReaderThatDoesNotKnowItOpensTheDefaultOutput) {
  testing::write_settings(settings, std::string("[设置]\n通道=") + kVirtualMicSetting + "\n");
  // As the board without the entry (Windows, or no sound server) reads it.
  OutputDeviceSelector plain(engine, Platform::system(), list, settings, kWindow);
  DeviceInfo record{};
  plain.fill_device_list(record);
  engine.clear_calls();
  plain.open_output_device();
  // Compares the whole log, not just inits(). The stored text leads to device 1, the first item,
  // and not to the -1 of a start with nothing stored.
  EXPECT_THAT(engine.calls(), ElementsAre(init_call(1)));
  EXPECT_EQ(list.current_position(), 0);
}

TEST_F(VirtualMicEntry, ANumberBeyondTheOutputsShowsTheLastOutputNotTheEntry) {
  testing::write_settings(settings, "[设置]\n通道=9\n");
  start(list);
  // The stored 9 goes to the engine as it is, while the list shows position 1, the last real
  // output. Position 2 would be our entry, which must not look picked.
  EXPECT_THAT(inits(), ElementsAre(init_call(9)));
  EXPECT_EQ(list.current_position(), 1);
  EXPECT_TRUE(server.loaded.empty());
}

TEST_F(VirtualMicEntry, ARefusalPlaysOnTheDefaultOutputAndSaysWhy) {
  server.refused.insert("module-loopback");
  start(list);
  pick(2);
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(-1)));
  ASSERT_FALSE(notices.empty());
  EXPECT_THAT(notices.back().line, HasSubstr("声音服务器拒绝"));
  EXPECT_THAT(notices.back().details, HasSubstr("Module initialization failed"));
  EXPECT_EQ(stored(), kVirtualMicSetting) << "the pick is kept for the next start";
}

TEST_F(VirtualMicEntry, ARestartedServerPlaysOnTheDefaultOutputThenOnTheNewOutput) {
  // SDL lists a sink that came back under its name with a number.
  mic_output = std::string(virtual_mic::kEffectsDescription) + " (2)";
  start(list);
  pick(2);
  engine.clear_calls();
  server.loaded.clear();
  server.up = false;
  keeper.step();
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(-1)));
  EXPECT_THAT(notices.back().line, HasSubstr("声音服务器断开了"));
  engine.clear_calls();
  server.up = true;
  keeper.step();
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(3)));
  EXPECT_EQ(notices.back(), Notice{});
  EXPECT_EQ(server.loaded.size(), 5u);
}

TEST_F(VirtualMicEntry, EngineOutputsAreFoundUnderTheNumbersSdlAdds) {
  engine.set_devices({{1, "默认设备"},
                      {2, "扬声器 (USB) (2)"},
                      {3, "扬声器 (USB)x"},
                      {4, "扬声器 (USB) (3)"},
                      {5, "扬声器 (USB) (a)"}});
  EXPECT_EQ(find_engine_output(engine, "扬声器 (USB)", 1), 4);
  EXPECT_EQ(find_engine_output(engine, "扬声器", 1), std::nullopt);
}

}  // namespace
}  // namespace sb
