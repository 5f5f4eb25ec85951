// The binding, playback and device logic over the engine library the build
// makes, on SDL's dummy output: the header's argument lists and the
// library's must agree for any of this to work.
#include <gtest/gtest.h>

#include "assets/embedded_blobs.h"
#include "tests/support/fake_device_list.h"
#include "audio/library_engine.h"
#include "audio/output_device_selector.h"
#include "audio/playback.h"
#include "audio_test_folder.h"

namespace sb {
namespace {

TEST(EngineBindingReal, ListsOpensPlaysAndStopsThroughTheBuiltLibrary) {
  LibraryEngine engine(Platform::system(), REAL_ENGINE_DIR,
                       [](int, std::string_view message) { FAIL() << message; });
  testing::TestFolder folder;
  FakeDeviceList list;
  OutputDeviceSelector selector(engine, Platform::system(), list, folder / "配置.ini", nullptr);
  DeviceInfo record{};
  selector.fill_device_list(record);
  ASSERT_FALSE(list.items.empty());
  EXPECT_EQ(list.items.front().second, 1);
  EXPECT_FALSE(list.items.front().first.empty());
  selector.open_output_device();

  Playback playback(engine);
  playback.set_current_volume(1.0f);
  playback.play_clip(blob_clip_1());
  const auto first = playback.current_stream();
  EXPECT_NE(first, 0u);
  playback.apply_volume(25);
  playback.play_clip(blob_clip_2());
  EXPECT_NE(playback.current_stream(), 0u);
  EXPECT_NE(playback.current_stream(), first);
  // The first stream is gone: calls naming it fail.
  EXPECT_EQ(engine.ChannelPlay(first, 1), 0);
  playback.stop_playback();
  EXPECT_EQ(engine.ChannelPlay(playback.current_stream(), 1), 0);

  // Picking the first item re-opens the engine there and stores it.
  list.pick(0);
  EXPECT_TRUE(selector.switch_output_device(list.current_value()).ok());
  playback.play_clip(blob_clip_3());
  EXPECT_NE(playback.current_stream(), 0u);
  EXPECT_NE(engine.Free(), 0);
  const std::string nl(settings_new_line());
  EXPECT_EQ(testing::read_settings(folder / "配置.ini"), "[设置]" + nl + "通道=1" + nl);
}

}  // namespace
}  // namespace sb
