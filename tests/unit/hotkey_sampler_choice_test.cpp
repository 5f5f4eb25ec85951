#include "hotkeys/linux/sampler_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "hotkeys/linux/evdev_sampler.h"

namespace sb {
namespace {

class Marker final : public KeyboardSampler {
 public:
  void sample(KeyStateSnapshot& out) override { out.fill(0); }
};

std::function<std::unique_ptr<KeyboardSampler>(std::string&)> source(bool works,
                                                                     const char* why) {
  return [works, why](std::string& reason) -> std::unique_ptr<KeyboardSampler> {
    if (works) return std::make_unique<Marker>();
    reason = why;
    return nullptr;
  };
}

TEST(HotkeySamplerChoice, PicksTheBackendThatSeesTheKeyboardAndSaysWhyOnce) {
  struct Case {
    bool wayland, x11_works, evdev_works;
    const char* backend;
    bool note;
  };
  const Case cases[] = {
      {false, true, true, "x11", false},     {false, false, true, "evdev", false},
      {true, true, true, "evdev", false},    {true, true, false, "x11", true},
      {false, false, false, "none", true},   {true, false, false, "none", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.wayland << c.x11_works << c.evdev_works);
    SamplerSources sources{c.wayland, source(c.x11_works, "no display"),
                           source(c.evdev_works, "no permission")};
    SamplerChoice choice = choose_keyboard_sampler(sources);
    ASSERT_NE(choice.sampler, nullptr);
    EXPECT_EQ(choice.backend, c.backend);
    EXPECT_EQ(!choice.note.empty(), c.note) << choice.note;
    if (choice.backend == std::string("none")) {
      EXPECT_NE(choice.note.find("no display"), std::string::npos);
      EXPECT_NE(choice.note.find("no permission"), std::string::npos);
      KeyStateSnapshot s;
      s.fill(-1);
      choice.sampler->sample(s);
      EXPECT_EQ(s, KeyStateSnapshot{});
    }
  }
}

TEST(HotkeySamplerChoice, EvdevGivesAReasonWhenItSeesNoKeyboard) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("sb_evdev_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "event0") << "not a device";  // opens, but answers no ioctl
  std::string why;
  EXPECT_EQ(EvdevSampler::open(folder.string(), why), nullptr);
  EXPECT_NE(why.find("no keyboard found"), std::string::npos) << why;

  fs::remove_all(folder);
  why.clear();
  EXPECT_EQ(EvdevSampler::open(folder.string(), why), nullptr);
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

}  // namespace
}  // namespace sb
