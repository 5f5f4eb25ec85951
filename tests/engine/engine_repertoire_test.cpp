// Every clip the board carries, through the engine's mixer: the output at
// 44.1 kHz lasts as long as libmpg123 alone decodes the same bytes, converted
// to that rate, and carries sound. Catches clips whose container or format
// the stream path handles differently from the bare decoder.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine.h"

namespace sb::engine {
namespace {

class ManualBackend final : public DeviceBackend {
 public:
  std::optional<std::vector<std::string>> list_outputs() override {
    return std::vector<std::string>{};
  }
  std::unique_ptr<Output> open(const OutputChoice&, int, Renderer&) override {
    return std::make_unique<Output>();
  }
};

struct Decoded {
  double seconds = 0;
  bool ok = false;
};

// The reference: plain libmpg123 over the whole buffer, gapless as the engine.
Decoded decode_alone(const std::vector<unsigned char>& bytes) {
  Decoded result;
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  if (mh == nullptr) return result;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0.0);
  mpg123_open_feed(mh);
  mpg123_feed(mh, bytes.data(), bytes.size());
  std::vector<unsigned char> buffer(1 << 16);
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  std::size_t bytes_out = 0;
  for (;;) {
    size_t got = 0;
    const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &got);
    bytes_out += got;
    if (rc == MPG123_NEW_FORMAT) mpg123_getformat(mh, &rate, &channels, &encoding);
    if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(mh);
  if (rate > 0 && channels > 0) {
    result.seconds =
        static_cast<double>(bytes_out) / sizeof(float) / channels / static_cast<double>(rate);
    result.ok = true;
  }
  return result;
}

std::vector<std::filesystem::path> clip_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(SB_CLIP_DIR)) {
    if (entry.path().extension() == ".mp3") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(EngineRepertoire, EveryClipPlaysAsLongAsItDecodes) {
  ManualBackend backend;
  Engine engine(backend);
  ASSERT_EQ(engine.init(-1, 44100), 1);
  constexpr int kBlock = 512;
  std::vector<float> block(2 * kBlock);
  const auto files = clip_files();
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    const Decoded reference = decode_alone(bytes);
    ASSERT_TRUE(reference.ok);

    const uint32_t h = engine.create_stream(1, bytes.data(), 0, bytes.size(), 0);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(engine.play(h, 1), 1);
    std::size_t frames = 0;
    float peak = 0;
    const std::size_t limit = static_cast<std::size_t>((reference.seconds + 5) * 44100);
    while (engine.is_playing(h) && frames < limit) {
      engine.render(block.data(), kBlock);
      for (float s : block) peak = std::max(peak, std::fabs(s));
      frames += kBlock;
    }
    EXPECT_FALSE(engine.is_playing(h)) << "did not end";
    // Whole output blocks, plus the converter's few samples of filter delay.
    EXPECT_NEAR(static_cast<double>(frames) / 44100, reference.seconds, 2.0 * kBlock / 44100);
    EXPECT_GT(peak, 0.01f) << "silent";
    ASSERT_EQ(engine.free_stream(h), 1);
  }
}

}  // namespace
}  // namespace sb::engine
