#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "tests/support/fake_device_list.h"
#include "tests/support/fake_engine.h"
#include "tests/support/fake_sound_server.h"
#include "tests/support/fake_platform.h"
#include "audio/output_device_selector.h"
#include "audio/playback.h"
#include "audio/virtual_mic/module_plan.h"
#include "settings/settings_file.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using testing::TestFolder;

// An arbitrary non-null value, so that the recorded Init call shows the window being passed on and
// not a null pointer.
void* const kWindow = reinterpret_cast<void*>(0x5150);

// The text the fake engine records for Init. Only the device number varies, so a change to the
// other arguments fails each comparison that uses it.
std::string init_call(int device) {
  return "Init(" + std::to_string(device) + ",44100,0," + FakeEngine::pointer_text(kWindow) + "," +
         FakeEngine::pointer_text(nullptr) + ")";
}

// Leading white space and a single sign are accepted, and digits count up to the first other
// character: " 5abc" gives 5, "1 2" gives 1 and "--5" gives 0. Values outside 32 bits stop at the
// nearest limit and do not wrap, so "2147483648" gives 2147483647.
TEST(DeviceNumber, ConvertsLikeTheStandardDecimalConversion) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"3", 3},
      {" 5abc", 5},
      {"5abc", 5},
      {"-1", -1},
      {"+7", 7},
      {"0", 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"--5", 0},
      {"\t 12", 12},
      {"1 2", 1},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
      {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_device_number(c.text), c.expected) << c.text;
}

class DeviceSelection : public ::testing::Test {
 protected:
  DeviceSelection() {
    engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}, {3, "Monitor of Null"}});
  }
  // The list as creation leaves it: filled, then the stored device opened.
  void start() {
    // The calls made while filling the list are dropped, leaving tests to see just what opening
    // the device does.
    DeviceInfo record{};
    selector.fill_device_list(record);
    engine.clear_calls();
    selector.open_output_device();
  }
  // The order of these members matters: settings is built from folder, and selector from engine,
  // list and settings, so each has to be declared after what it uses.
  TestFolder folder;
  std::filesystem::path settings = settings_path(folder.path());
  FakeEngine engine;
  FakeDeviceList list;
  OutputDeviceSelector selector{engine, Platform::system(), list, settings, kWindow};
};

// Numbers 3 and 4 are missing here, yet 5 and 128 must still be found. An item keeps its device
// number as its value, so position and number part ways after a gap: the third item carries 5.
TEST_F(DeviceSelection, ListsEveryDeviceUpTo128WithoutStoppingAtAGap) {
  engine.set_devices({{1, "默认设备"}, {2, "扬声器 (USB)"}, {5, "耳机"}, {128, "最后"}});
  DeviceInfo record{};
  selector.fill_device_list(record);
  EXPECT_THAT(list.items, ElementsAre(std::pair<std::string, int>{"默认设备", 1},
                                      std::pair<std::string, int>{"扬声器 (USB)", 2},
                                      std::pair<std::string, int>{"耳机", 5},
                                      std::pair<std::string, int>{"最后", 128}));
  const auto calls = engine.calls();
  ASSERT_EQ(calls.size(), 128u);
  for (int n = 1; n <= 128; ++n)
    EXPECT_EQ(calls[n - 1], "GetDeviceInfo(" + std::to_string(n) + ")");
}

// One stored setting and its outcome: device is the number Init must receive, and current_position
// the zero-based item selected, with nullopt for no selection.
struct OpenCase {
  const char* name;
  const char* file;  // nullptr: no settings file
  int device;
  std::optional<int> current_position;
};

class DeviceOpen : public DeviceSelection, public ::testing::WithParamInterface<OpenCase> {};

// The engine gets the stored number unchanged, while the selection is fitted to the three items: 3
// selects position 2, and 9 is opened as 9 but also selects position 2, the last. A missing or
// empty value opens -1 and selects the first item, whereas a stored -1 opens the same device and
// selects none.
TEST_P(DeviceOpen, OpensTheStoredDeviceAndSelectsItsItem) {
  if (GetParam().file) testing::write_settings(settings, GetParam().file);
  start();
  EXPECT_THAT(engine.calls(), ElementsAre(init_call(GetParam().device)));
  EXPECT_EQ(list.current_position(), GetParam().current_position);
  if (!GetParam().file) {
    EXPECT_TRUE(folder.entries().empty()) << "opening must not create the settings file";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stored, DeviceOpen,
    ::testing::Values(OpenCase{"no_file", nullptr, -1, 0},
                      OpenCase{"empty_value", "[设置]\n通道=\n", -1, 0},
                      OpenCase{"third", "[设置]\n通道=3\n", 3, 2},
                      OpenCase{"zero", "[设置]\n通道=0\n", 0, std::nullopt},
                      OpenCase{"minus_one", "[设置]\n通道=-1\n", -1, std::nullopt},
                      OpenCase{"digits_then_letters", "[设置]\n通道=2abc\n", 2, 1},
                      OpenCase{"beyond_the_list", "[设置]\n通道=9\n", 9, 2},
                      OpenCase{"lowest_32_bit", "[设置]\n通道=-99999999999\n", -2147483647 - 1,
                               std::nullopt},
                      OpenCase{"no_digits", "[设置]\n通道=abc\n", 0, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

// With no items there is no last one to fall back on, so the selection stays empty while device 2
// is still opened.
TEST_F(DeviceSelection, OpeningOnAnEmptyListSelectsNothing) {
  engine.set_devices({});
  testing::write_settings(settings, "[设置]\n通道=2\n");
  start();
  EXPECT_THAT(engine.calls(), ElementsAre(init_call(2)));
  EXPECT_EQ(list.current_position(), std::nullopt);
}

TEST_F(DeviceSelection, PickReopensTheEngineAndIsRememberedAcrossRuns) {
  start();
  engine.clear_calls();
  list.pick(2);
  EXPECT_TRUE(selector.switch_output_device(list.current_value()).ok());
  // Opened by the number of the listing it was picked from, stored by name.
  EXPECT_THAT(engine.calls(),
              ElementsAre("Free()", "GetDeviceInfo(2)", "GetDeviceInfo(3)", init_call(3)));
  const std::string nl(settings_new_line());  // a new file: the platform's line ending
  EXPECT_EQ(testing::read_settings(settings), "[设置]" + nl + "通道=1,output=Monitor of Null" + nl);

  // The next run opens that output and shows its item.
  FakeEngine next_engine;
  FakeDeviceList next_list;
  next_engine.set_devices({{1, "a"}, {2, "b"}, {3, "Monitor of Null"}});
  OutputDeviceSelector next(next_engine, Platform::system(), next_list, settings, kWindow);
  DeviceInfo record{};
  next.fill_device_list(record);
  next_engine.clear_calls();
  next.open_output_device();
  EXPECT_THAT(next_engine.calls().back(), init_call(3));
  EXPECT_EQ(next_list.current_position(), 2);
}

// The file says 9 when the pick is made, but the list item says 1. The item's value must win and
// be written back, and the user's comment line must survive the write.
TEST_F(DeviceSelection, PickingTheOpenDeviceStillReopensAndWrites) {
  testing::write_settings(settings, "; mine\n[设置]\n通道=1\n");
  start();
  engine.clear_calls();
  testing::write_settings(settings, "; mine\n[设置]\n通道=9\n");  // changed behind our back
  list.pick(0);
  selector.switch_output_device(list.current_value());
  EXPECT_THAT(engine.calls(), ElementsAre("Free()", init_call(1)));
  EXPECT_EQ(testing::read_settings(settings), "; mine\n[设置]\n通道=1\n");
}

// A folder that refuses the write: the device is open all the same, the
// settings file is untouched, and the Status says why for the window.
TEST_F(DeviceSelection, PickThatCannotBeSavedStillOpensTheDeviceAndSaysWhy) {
  testing::write_settings(settings, "[设置]\n通道=1\n");
  start();
  engine.clear_calls();
  FakePlatform refusing;
  refusing.folders.insert(folder.path());
  refusing.read_only.insert(folder.path());
  // Shares the engine, list and settings file with the fixture's selector, so the refusing
  // platform is the only difference. Free and Init(3) are still expected, as a failed save does
  // not undo the switch.
  OutputDeviceSelector refused(engine, refusing, list, settings, kWindow);
  list.pick(2);
  const Status saved = refused.switch_output_device(list.current_value());
  EXPECT_THAT(engine.calls(), ElementsAre("Free()", init_call(3)));
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(saved.code, FakePlatform::kAccessDenied);
  EXPECT_NE(saved.message().find(kSettingsFileName), std::string::npos) << saved.message();
  EXPECT_EQ(testing::read_settings(settings), "[设置]\n通道=1\n");
}

TEST_F(DeviceSelection, PickWithNoCurrentItemUsesTheDefault) {
  testing::write_settings(settings, "[设置]\n通道=0\n");
  start();
  engine.clear_calls();
  selector.switch_output_device(list.current_value());
  EXPECT_THAT(engine.calls(), ElementsAre("Free()", init_call(-1)));
  EXPECT_EQ(read_profile_string(Platform::system(), settings, kSettingsSection, kDeviceKey), "-1");
}

// Switching frees the engine and its streams without telling Playback, which goes on holding the
// old handle. The next play_clip must cope with that dead handle and still leave exactly one live
// stream.
TEST_F(DeviceSelection, SwitchSilencesTheClipAndTheNextOnePlaysOnTheNewDevice) {
  alignas(4) static constexpr std::array<unsigned char, 9> clip = {1, 0, 0, 0, 1, 0, 0, 0, 'x'};
  start();
  Playback playback(engine);
  playback.play_clip(Clip(clip.data()));
  const auto before = playback.current_stream();
  list.pick(1);
  selector.switch_output_device(list.current_value());
  EXPECT_EQ(engine.live_streams(), 0u);
  EXPECT_EQ(playback.current_stream(), before);  // names nothing now

  playback.play_clip(Clip(clip.data()));
  EXPECT_TRUE(engine.is_playing(playback.current_stream()));
  EXPECT_EQ(engine.live_streams(), 1u);
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// --- the stored pick names its output -------------------------------------

TEST(StoredOutputText, NamesComeBackWhateverTheyHoldAndTheTextIsAscii) {
  const OutputName names[] = {
      {"sb_sink_b", 0},         {"扬声器 (Realtek(R) Audio)", 0},
      {"a,b=c;d#e\"f\\g%h", 0}, {" blanks at both ends ", 0},
      {"\"quoted\"", 0},        {"耳机", 1},  // the second of two twins
      {"Headset, 2", 2},
  };
  for (const auto& name : names) {
    const std::string text = stored_output_text(name);
    EXPECT_EQ(text.substr(0, 9), "1,output=") << text;
    for (const char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << text;
    EXPECT_NE(text.back(), ' ') << text;
    // What an INI reader hands back: blanks around the value trimmed.
    const StoredOutput read = parse_stored_output(" " + text + " ");
    EXPECT_EQ(read.kind, StoredOutput::Kind::named) << text;
    EXPECT_EQ(read.output.name, name.name) << text;
    EXPECT_EQ(read.output.occurrence, name.occurrence) << text;
    // A reader that takes only the number opens the default output.
    EXPECT_EQ(parse_device_number(text), 1) << text;
  }
  EXPECT_EQ(stored_output_text({"扬声器 A", 0}), "1,output=%E6%89%AC%E5%A3%B0%E5%99%A8 A");
  EXPECT_EQ(stored_output_text({"Headset", 1}), "1,output=Headset,2");
}

TEST(StoredOutputText, OlderFormsReadAsBefore) {
  EXPECT_EQ(parse_stored_output("").kind, StoredOutput::Kind::nothing);
  EXPECT_EQ(parse_stored_output(" 1,virtual-mic ").kind, StoredOutput::Kind::virtual_mic);
  for (const char* text : {"3", "5abc", "-1", "1,output=", "1,outputs=x", "2,virtual-mic"}) {
    const StoredOutput read = parse_stored_output(text);
    EXPECT_EQ(read.kind, StoredOutput::Kind::number) << text;
    EXPECT_EQ(read.number, parse_device_number(text)) << text;
  }
  // A broken escape is read as it stands.
  EXPECT_EQ(parse_stored_output("1,output=100%zz").output.name, "100%zz");
}

// The outputs of a desktop that changes: what the engine lists now, and the
// notices the selector gave.
class FollowedDevices : public DeviceSelection {
 protected:
  FollowedDevices() { engine.set_devices(kThree); }
  void start_with(const char* stored) {
    if (stored) testing::write_settings(settings, std::string("[设置]\n通道=") + stored + "\n");
    start();
  }
  // The watch's turn: a fresh listing, followed on the UI thread.
  void tick() { followed.follow_listing(followed.take_listing()); }
  std::string current_text() const {
    const auto at = list.current_position();
    return at ? list.items[static_cast<std::size_t>(*at)].first : "(none)";
  }
  std::vector<std::string> inits() const {
    std::vector<std::string> out;
    for (const auto& c : engine.calls())
      if (c.starts_with("Init") || c.starts_with("Free")) out.push_back(c);
    return out;
  }
  std::string notice() const { return notices.empty() ? "" : notices.back().line; }
  void start() {
    DeviceInfo record{};
    followed.fill_device_list(record);
    engine.clear_calls();
    followed.open_output_device();
  }

  const std::map<std::uint32_t, std::string> kThree{{1, "Default"}, {2, "sinkA"}, {3, "sinkB"}};
  std::vector<Notice> notices;
  OutputDeviceSelector followed{
      engine, Platform::system(), list, settings, kWindow, {}, [this](const Notice& n) {
        notices.push_back(n);
      }};
};

// What a start opens for each stored form, and what it shows.
TEST_F(FollowedDevices, EachStoredFormOpensItsOutputOrTheDefaultWithTheNotice) {
  const struct {
    const char* name;
    const char* stored;
    std::map<std::uint32_t, std::string> listed;
    int opened;
    const char* current;
    bool told;
  } cases[] = {
      {"plain number", "3", kThree, 3, "sinkB", false},
      {"named", "1,output=sinkB", kThree, 3, "sinkB", false},
      {"named, reordered",
       "1,output=sinkB",
       {{1, "Default"}, {2, "sinkB"}, {3, "sinkA"}},
       2,
       "sinkB",
       false},
      {"named, gone",
       "1,output=sinkB",
       {{1, "Default"}, {2, "sinkA"}},
       -1,
       "sinkB（已断开）",
       true},
      {"named, second twin",
       "1,output=twin,2",
       {{1, "Default"}, {2, "twin"}, {3, "twin"}},
       3,
       "twin",
       false},
      {"virtual microphone where there is none", "1,virtual-mic", kThree, 1, "Default", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder here;
    const auto file = settings_path(here.path());
    testing::write_settings(file, std::string("[设置]\n通道=") + c.stored + "\n");
    FakeEngine e;
    e.set_devices(c.listed);
    FakeDeviceList l;
    std::vector<Notice> told;
    OutputDeviceSelector s(e, Platform::system(), l, file, kWindow, {},
                           [&told](const Notice& n) { told.push_back(n); });
    DeviceInfo record{};
    s.fill_device_list(record);
    e.clear_calls();
    s.open_output_device();
    EXPECT_EQ(e.calls().back(), init_call(c.opened));
    ASSERT_TRUE(l.current_position());
    EXPECT_EQ(l.items[static_cast<std::size_t>(*l.current_position())].first, c.current);
    EXPECT_EQ(!told.empty() && !told.back().line.empty(), c.told);
    if (c.told) {
      EXPECT_EQ(told.back().line, missing_output_line("sinkB"));
    }
    // Opening never writes the file.
    EXPECT_EQ(testing::read_settings(file), std::string("[设置]\n通道=") + c.stored + "\n");
  }
}

TEST_F(FollowedDevices, OutputsThatComeAndGoFollowAndTheCurrentItemKeepsItsOutput) {
  start_with("1,output=sinkB");
  // One comes before the picked output: it moves down and keeps its item.
  engine.set_devices({{1, "Default"}, {2, "headset"}, {3, "sinkA"}, {4, "sinkB"}});
  tick();
  EXPECT_THAT(list.texts(), ElementsAre("Default", "headset", "sinkA", "sinkB"));
  EXPECT_EQ(current_text(), "sinkB");
  EXPECT_EQ(list.current_value(), 4);
  // One that was not picked goes.
  engine.set_devices({{1, "Default"}, {2, "headset"}, {3, "sinkB"}});
  tick();
  EXPECT_THAT(list.texts(), ElementsAre("Default", "headset", "sinkB"));
  EXPECT_EQ(current_text(), "sinkB");
  EXPECT_EQ(list.current_value(), 3);
  // Picking the newcomer opens it by the number of the same listing.
  engine.clear_calls();
  list.pick(1);
  EXPECT_TRUE(followed.switch_output_device(list.current_value()).ok());
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(2)));
  EXPECT_EQ(read_profile_string(Platform::system(), settings, kSettingsSection, kDeviceKey),
            "1,output=headset");
  EXPECT_TRUE(notices.empty());
}

// The engine keeps the opened output while it is gone (listed last, opened
// but not there) and plays on the default output: the list and the notice say
// so, and both clear when it is back.
TEST_F(FollowedDevices, APickedOutputThatGoesIsToldUntilItIsBack) {
  start_with("1,output=sinkB");
  engine.set_flags(3, SB_ENGINE_DEVICE_INIT);  // gone, listed after the others
  tick();
  EXPECT_THAT(list.texts(), ElementsAre("Default", "sinkA", "sinkB（已断开）"));
  EXPECT_EQ(current_text(), "sinkB（已断开）");
  EXPECT_EQ(notice(), missing_output_line("sinkB"));
  EXPECT_NE(notices.back().details.find("sinkB"), std::string::npos);

  engine.set_flags(3, SB_ENGINE_DEVICE_ENABLED | SB_ENGINE_DEVICE_INIT);  // back
  engine.clear_calls();
  tick();
  EXPECT_THAT(inits(), ElementsAre()) << "the engine goes back by itself";
  EXPECT_THAT(list.texts(), ElementsAre("Default", "sinkA", "sinkB"));
  EXPECT_EQ(current_text(), "sinkB");
  EXPECT_EQ(notice(), "");
}

// A named output that is not there when it is opened: the default output
// plays, and the board goes to the output itself once it is listed.
TEST_F(FollowedDevices, ANamedOutputMissingAtStartIsOpenedWhenItComes) {
  engine.set_devices({{1, "Default"}, {2, "sinkA"}});
  start_with("1,output=sinkB");
  EXPECT_THAT(inits(), ElementsAre(init_call(-1)));
  EXPECT_EQ(notice(), missing_output_line("sinkB"));
  tick();  // still gone: nothing is opened again
  EXPECT_THAT(inits(), ElementsAre(init_call(-1)));

  engine.set_devices({{1, "Default"}, {2, "sinkB"}, {3, "sinkA"}});
  tick();
  EXPECT_THAT(inits(), ElementsAre(init_call(-1), "Free()", init_call(2)));
  EXPECT_THAT(list.texts(), ElementsAre("Default", "sinkB", "sinkA"));
  EXPECT_EQ(current_text(), "sinkB");
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(read_profile_string(Platform::system(), settings, kSettingsSection, kDeviceKey),
            "1,output=sinkB");
}

TEST_F(FollowedDevices, PickingTheGoneEntryKeepsItsNameAndTheBoardGoesBackToIt) {
  start_with("1,output=sinkB");
  engine.set_flags(3, SB_ENGINE_DEVICE_INIT);  // gone while open
  tick();
  list.pick(2);
  ASSERT_EQ(list.current_value(), kMissingOutputItem);
  engine.clear_calls();
  followed.switch_output_device(list.current_value());
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(-1)));
  EXPECT_EQ(read_profile_string(Platform::system(), settings, kSettingsSection, kDeviceKey),
            "1,output=sinkB");
  EXPECT_EQ(current_text(), "sinkB（已断开）");
  EXPECT_EQ(notice(), missing_output_line("sinkB"));

  engine.set_flags(3, SB_ENGINE_DEVICE_ENABLED);  // back
  tick();
  EXPECT_THAT(inits(), ElementsAre("Free()", init_call(-1), "Free()", init_call(3)));
  EXPECT_EQ(current_text(), "sinkB");
  EXPECT_EQ(notice(), "");
}

TEST_F(FollowedDevices, AListingTakenBeforeAPickIsNotFollowed) {
  start_with("1,output=sinkB");
  const OutputListing before = followed.take_listing();
  list.pick(1);
  followed.switch_output_device(list.current_value());
  engine.set_devices({{1, "Default"}, {2, "sinkB"}, {3, "sinkA"}});
  engine.set_flags(2, SB_ENGINE_DEVICE_ENABLED);
  engine.set_flags(3, SB_ENGINE_DEVICE_INIT);  // the engine's: sinkA gone while open
  followed.follow_listing(before);
  EXPECT_EQ(current_text(), "sinkA");
  EXPECT_THAT(list.texts(), ElementsAre("Default", "sinkA", "sinkB"));
  tick();
  EXPECT_THAT(list.texts(), ElementsAre("Default", "sinkB", "sinkA（已断开）"));
}

// What a number alone opened (an older settings file) keeps its item too.
TEST_F(FollowedDevices, ANumberPickKeepsItsOutputWhenTheOrderChanges) {
  start_with("2");
  engine.set_devices({{1, "Default"}, {2, "new"}, {3, "sinkA"}, {4, "sinkB"}});
  tick();
  EXPECT_EQ(current_text(), "sinkA");
  EXPECT_EQ(list.current_value(), 3);
}

// A sound server that restarts lists nothing (the engine cannot list: no
// device 1), then a few outputs, then all: the current item finds its
// output again, whatever stored it.
TEST_F(FollowedDevices, AServerThatRestartsLeavesTheCurrentItemOnItsOutput) {
  for (const char* stored : {"3", "1,output=sinkB"}) {
    SCOPED_TRACE(stored);
    TestFolder here;
    const auto file = settings_path(here.path());
    testing::write_settings(file, std::string("[设置]\n通道=") + stored + "\n");
    FakeEngine e;
    e.set_devices(kThree);
    FakeDeviceList l;
    OutputDeviceSelector s(e, Platform::system(), l, file, kWindow);
    DeviceInfo record{};
    s.fill_device_list(record);
    s.open_output_device();
    e.set_devices({});
    s.follow_listing(s.take_listing());
    EXPECT_THAT(l.texts(), ElementsAre("Default", "sinkA", "sinkB")) << "nothing to follow";
    e.set_devices({{1, "Default"}, {2, "sinkA"}});
    e.set_flags(3, SB_ENGINE_DEVICE_ENABLED);
    s.follow_listing(s.take_listing());
    e.set_devices(kThree);
    s.follow_listing(s.take_listing());
    ASSERT_TRUE(l.current_position());
    EXPECT_EQ(l.items[static_cast<std::size_t>(*l.current_position())].first, "sinkB");
  }
}

// The virtual microphone's entry stays last, and its own outputs are never
// offered as system outputs; while it is the pick it stays current.
TEST_F(FollowedDevices, TheVirtualMicrophoneStaysLastAndItsOutputsAreNotOffered) {
  FakeSoundServer server;
  VirtualMic mic{server};
  MicKeeper keeper{mic, [this](int) { return engine_misses_mic_output(engine, 1); },
                   [](const MicReport&) {}};
  OutputDeviceSelector with_mic(engine, Platform::system(), list, settings, kWindow, {&keeper, {}});
  DeviceInfo record{};
  with_mic.fill_device_list(record);
  engine.set_devices({{1, "Default"},
                      {2, "sinkA"},
                      {3, "sinkB"},
                      {4, virtual_mic::kEffectsDescription},
                      {5, virtual_mic::kMixDescription}});
  with_mic.open_output_device();
  list.pick(3);
  with_mic.switch_output_device(list.current_value());
  engine.set_devices({{1, "Default"},
                      {2, "headset"},
                      {3, "sinkA"},
                      {4, "sinkB"},
                      {5, virtual_mic::kEffectsDescription},
                      {6, virtual_mic::kMixDescription}});
  with_mic.follow_listing(with_mic.take_listing());
  EXPECT_THAT(list.texts(), ElementsAre("Default", "headset", "sinkA", "sinkB", kVirtualMicLabel));
  EXPECT_EQ(list.current_position(), 4);
  with_mic.switch_output_device(1);  // leaves it
}

}  // namespace
}  // namespace sb
