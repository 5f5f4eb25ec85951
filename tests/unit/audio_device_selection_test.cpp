#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "tests/support/fake_device_list.h"
#include "tests/support/fake_engine.h"
#include "tests/support/fake_platform.h"
#include "audio/output_device_selector.h"
#include "audio/playback.h"
#include "settings/settings_file.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using testing::TestFolder;

void* const kWindow = reinterpret_cast<void*>(0x5150);

std::string init_call(int device) {
  return "Init(" + std::to_string(device) + ",44100,0," + FakeEngine::pointer_text(kWindow) + "," +
         FakeEngine::pointer_text(nullptr) + ")";
}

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
    DeviceInfo record{};
    selector.fill_device_list(record);
    engine.clear_calls();
    selector.open_output_device();
  }
  TestFolder folder;
  std::filesystem::path settings = settings_path(folder.path());
  FakeEngine engine;
  FakeDeviceList list;
  OutputDeviceSelector selector{engine, Platform::system(), list, settings, kWindow};
};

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

struct OpenCase {
  const char* name;
  const char* file;  // nullptr: no settings file
  int device;
  std::optional<int> current_position;
};

class DeviceOpen : public DeviceSelection, public ::testing::WithParamInterface<OpenCase> {};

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
  EXPECT_THAT(engine.calls(), ElementsAre("Free()", init_call(3)));
  const std::string nl(settings_new_line());  // a new file: the platform's line ending
  EXPECT_EQ(testing::read_settings(settings), "[设置]" + nl + "通道=3" + nl);

  // The next run opens device 3 and shows the third item.
  FakeEngine next_engine;
  FakeDeviceList next_list;
  next_engine.set_devices({{1, "a"}, {2, "b"}, {3, "c"}});
  OutputDeviceSelector next(next_engine, Platform::system(), next_list, settings, kWindow);
  DeviceInfo record{};
  next.fill_device_list(record);
  next_engine.clear_calls();
  next.open_output_device();
  EXPECT_THAT(next_engine.calls(), ElementsAre(init_call(3)));
  EXPECT_EQ(next_list.current_position(), 2);
}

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
