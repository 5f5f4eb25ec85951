#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/output_device_selector.h"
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
  std::vector<LoadedModule> set;
  for (const auto& spec : wanted_modules(sink, source))
    set.push_back({first++, spec.name, spec.argument});
  return set;
}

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
      {"module-null-sink", {"sink_name=qinglan_vmic_mix ", "qinglan.vmic=mix"}},
      {"module-remap-sink",
       {"sink_name=qinglan_vmic_effects ", "master=qinglan_vmic_mix ",
        "device.description=\"青岚音效-效果\"", "qinglan.vmic=effects"}},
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
}

// --- what to reuse, replace and leave alone --------------------------------

TEST(VirtualMicPlan, ReusesAWholeSetAndReplacesAnythingElseOfOurs) {
  const auto wanted = wanted_modules("speakers", "headset_mic");
  const LoadedModule users_sink = foreign(3, "module-null-sink", "sink_name=obs_out");
  // Looks like ours by the names it uses, but carries no mark: a user's own.
  const LoadedModule users_loopback =
      foreign(4, "module-loopback", "source=qinglan_vmic_effects.monitor sink=headphones");
  auto with = [&](std::vector<LoadedModule> ours) {
    ours.insert(ours.begin(), {users_sink, users_loopback});
    return ours;
  };
  auto other_mic = loaded_set(10, "speakers", "usb_mic");
  auto two_sets = loaded_set(10);
  for (const auto& m : loaded_set(20)) two_sets.push_back(m);
  auto killed_midway = loaded_set(10);
  killed_midway.resize(2);  // mix and effects only

  struct Case {
    const char* name;
    std::vector<LoadedModule> loaded;
    Plan plan;
  };
  const Plan make_all{{}, wanted};
  const std::vector<Case> cases = {
      {"nothing_yet", with({}), make_all},
      {"whole_set_reused", with(loaded_set(10)), {}},
      {"other_microphone_replaced", with(other_mic), {{14, 13, 12, 11, 10}, wanted}},
      {"two_sets_become_one", with(two_sets), {{24, 14, 23, 13, 22, 12, 21, 11, 20, 10}, wanted}},
      {"half_made_replaced", with(killed_midway), {{11, 10}, wanted}},
  };
  for (const Case& c : cases) EXPECT_EQ(plan_open(c.loaded, wanted), c.plan) << c.name;
}

TEST(VirtualMicPlan, ClosingTakesOursLastMadeFirstAndNothingElse) {
  std::vector<LoadedModule> loaded = loaded_set(10);
  loaded.push_back(foreign(30, "module-loopback", "source=qinglan_vmic.monitor sink=x"));
  loaded.insert(loaded.begin(), foreign(2, "module-null-sink", "sink_name=qinglan_vmic_mix"));
  EXPECT_EQ(plan_close(loaded).unload, (std::vector<std::uint32_t>{14, 13, 12, 11, 10}));
  EXPECT_TRUE(plan_close({foreign(2, "module-null-sink", "sink_name=a")}).unload.empty());
}

// --- making it on a server -------------------------------------------------

TEST(VirtualMic, OpensTheSetAndClosesOnlyWhatIsOurs) {
  FakeSoundServer server;
  server.add_module("module-null-sink", "sink_name=obs_out");
  VirtualMic mic(server);
  EXPECT_TRUE(mic.offered());
  EXPECT_EQ(mic.open(), std::nullopt);
  EXPECT_TRUE(mic.is_open());
  EXPECT_THAT(server.calls, ElementsAre("load(module-null-sink)", "load(module-remap-sink)",
                                        "load(module-loopback)", "load(module-loopback)",
                                        "load(module-remap-source)"));
  server.calls.clear();
  EXPECT_EQ(mic.open(), std::nullopt) << "a whole set is reused";
  EXPECT_TRUE(server.calls.empty());
  mic.close();
  EXPECT_FALSE(mic.is_open());
  ASSERT_EQ(server.loaded.size(), 1u);
  EXPECT_EQ(server.loaded[0].argument, "sink_name=obs_out");
}

TEST(VirtualMic, SaysWhyAndLeavesNothingWhenItCannotBeMade) {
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
    const auto notice = mic.open();
    ASSERT_TRUE(notice.has_value()) << c.name;
    EXPECT_THAT(notice->line, HasSubstr(c.says)) << c.name;
    EXPECT_THAT(notice->line, HasSubstr("音效改在默认输出播放")) << c.name;
    EXPECT_FALSE(mic.is_open()) << c.name;
    EXPECT_TRUE(server.loaded.empty()) << c.name;
  }
}

TEST(VirtualMic, AnUnpluggedMicrophoneTakesTheRestDown) {
  FakeSoundServer server;
  VirtualMic mic(server);
  ASSERT_EQ(mic.open(), std::nullopt);
  EXPECT_EQ(mic.check(), std::nullopt);
  server.unplug_source("headset_mic");
  const auto notice = mic.check();
  ASSERT_TRUE(notice.has_value());
  EXPECT_THAT(notice->line, HasSubstr("麦克风断开了"));
  mic.close();
  EXPECT_FALSE(mic.is_open());
  EXPECT_TRUE(server.loaded.empty());
  EXPECT_EQ(mic.check(), std::nullopt) << "said once";
}

// --- the entry in the device list ------------------------------------------

void* const kWindow = reinterpret_cast<void*>(0x5150);

std::string init_call(int device) {
  return "Init(" + std::to_string(device) + ",44100,0," + FakeEngine::pointer_text(kWindow) + "," +
         FakeEngine::pointer_text(nullptr) + ")";
}

class VirtualMicEntry : public ::testing::Test {
 protected:
  VirtualMicEntry() { engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}}); }
  OutputDeviceSelector selector(FakeDeviceList& on) {
    return {engine,  Platform::system(),
            on,      settings,
            kWindow, {&mic, [this](const Notice& n) { notices.push_back(n); }}};
  }
  // A start: leftovers go, the list is filled, then the server may make our
  // output, which the engine lists after the system's.
  void start(FakeDeviceList& on) {
    auto s = selector(on);
    DeviceInfo record{};
    s.fill_device_list(record);
    engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}, {3, "青岚音效-效果"}});
    engine.clear_calls();
    s.open_output_device();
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
  FakeEngine engine;
  FakeSoundServer server;
  VirtualMic mic{server};
  FakeDeviceList list;
  std::vector<Notice> notices;
};

TEST_F(VirtualMicEntry, ListedAfterTheOutputsOnlyWhenTheServerCanMakeIt) {
  start(list);
  EXPECT_THAT(list.items,
              ElementsAre(std::pair<std::string, int>{"默认设备", 1},
                          std::pair<std::string, int>{"扬声器 (USB)", 2},
                          std::pair<std::string, int>{kVirtualMicLabel, kVirtualMicItem}));
  server.up = false;
  engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}});
  FakeDeviceList without;
  start(without);
  EXPECT_EQ(without.items.size(), 2u);
}

TEST_F(VirtualMicEntry, LeftoversGoBeforeTheOutputsAreListed) {
  for (const auto& m : loaded_set(0)) server.add_module(m.name, m.argument);
  server.add_module("module-null-sink", "sink_name=obs_out");
  std::vector<std::string> order;
  engine.set_observer([&](const std::string&) {
    if (order.empty())
      order.push_back("first engine call, " + std::to_string(server.loaded.size()) + " modules");
  });
  start(list);
  EXPECT_THAT(order, ElementsAre("first engine call, 1 modules"));
}

TEST_F(VirtualMicEntry, PickPlaysIntoItAndAnotherPickTakesItDown) {
  start(list);
  list.pick(2);
  selector(list).switch_output_device(list.current_value());
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(3)));
  EXPECT_EQ(server.loaded.size(), 5u);
  EXPECT_EQ(stored(), kVirtualMicSetting);
  EXPECT_EQ(notices.back(), Notice{});

  engine.clear_calls();
  list.pick(1);
  selector(list).switch_output_device(list.current_value());
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(2)));
  EXPECT_TRUE(server.loaded.empty());
  EXPECT_EQ(stored(), "2");
}

TEST_F(VirtualMicEntry, TheStoredPickIsMadeAgainAtStart) {
  testing::write_settings(settings, std::string("[设置]\n通道=") + kVirtualMicSetting + "\n");
  start(list);
  EXPECT_THAT(inits(), ElementsAre(init_call(3)));
  EXPECT_EQ(list.current_position(), 2);
  EXPECT_EQ(server.loaded.size(), 5u);
}

TEST_F(VirtualMicEntry, AReaderThatDoesNotKnowItOpensTheDefaultOutput) {
  testing::write_settings(settings, std::string("[设置]\n通道=") + kVirtualMicSetting + "\n");
  // As the board without the entry (Windows, or no sound server) reads it.
  OutputDeviceSelector plain(engine, Platform::system(), list, settings, kWindow);
  DeviceInfo record{};
  plain.fill_device_list(record);
  engine.clear_calls();
  plain.open_output_device();
  EXPECT_THAT(engine.calls(), ElementsAre(init_call(1)));
  EXPECT_EQ(list.current_position(), 0);
}

TEST_F(VirtualMicEntry, ANumberBeyondTheOutputsShowsTheLastOutputNotTheEntry) {
  testing::write_settings(settings, "[设置]\n通道=9\n");
  start(list);
  EXPECT_THAT(inits(), ElementsAre(init_call(9)));
  EXPECT_EQ(list.current_position(), 1);
  EXPECT_TRUE(server.loaded.empty());
}

TEST_F(VirtualMicEntry, ARefusalPlaysOnTheDefaultOutputAndSaysWhy) {
  server.refused.insert("module-loopback");
  start(list);
  list.pick(2);
  selector(list).switch_output_device(list.current_value());
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(-1)));
  ASSERT_FALSE(notices.empty());
  EXPECT_THAT(notices.back().line, HasSubstr("声音服务器拒绝"));
  EXPECT_THAT(notices.back().details, HasSubstr("Module initialization failed"));
  EXPECT_EQ(stored(), kVirtualMicSetting) << "the pick is kept for the next start";
}

TEST_F(VirtualMicEntry, AnOutputTheEngineNeverSeesIsMadeOnceMoreThenGivenUp) {
  start(list);
  engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}});  // never lists ours
  list.pick(2);
  server.calls.clear();
  selector(list).switch_output_device(list.current_value());
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(-1)));
  EXPECT_EQ(std::count(server.calls.begin(), server.calls.end(), "load(module-null-sink)"), 2);
  EXPECT_TRUE(server.loaded.empty());
  EXPECT_THAT(notices.back().line, HasSubstr("打不开青岚音效麦克风的输出"));
  EXPECT_THAT(notices.back().details, HasSubstr("it lists 扬声器 (USB)"));
}

TEST_F(VirtualMicEntry, AnUnpluggedMicrophoneFallsBackToTheDefaultOutput) {
  start(list);
  list.pick(2);
  selector(list).switch_output_device(list.current_value());
  engine.clear_calls();
  selector(list).watch_virtual_mic();
  EXPECT_TRUE(engine.calls().empty()) << "nothing to do while it is whole";
  server.unplug_source("headset_mic");
  selector(list).watch_virtual_mic();
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(-1)));
  EXPECT_THAT(notices.back().line, HasSubstr("麦克风断开了"));
  EXPECT_TRUE(server.loaded.empty());
}

}  // namespace
}  // namespace sb
