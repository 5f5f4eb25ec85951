// The evdev sampler over a fake kernel: several keyboards, keyboards that
// come and go, and the reasons given when none can be read.
#include "hotkeys/linux/evdev_sampler.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sb {
namespace {

// `down` is the state a read returns and `presses` the events still queued. They are read by
// different calls, so a press can be queued without its key ever showing as down.
struct FakeDevice {
  EvdevSystem::Opened kind = EvdevSystem::Opened::keyboard;
  std::set<unsigned> down;
  std::vector<unsigned> presses;  // key presses waiting to be read as events
  bool unplugged = false;         // still listed, but no longer answers
  int generation = 0;             // a new device under an old name
};

// Shared by the test and the FakeEvdevSystem that the sampler owns, so a test can plug, unplug and
// press keys after the sampler is open.
struct FakeKernel {
  bool readable = true;
  bool changed = false;
  std::map<std::string, FakeDevice> devices;
  std::map<int, std::pair<std::string, int>> open_fds;  // fd -> path, generation
  std::vector<int> closed;
  int next_fd = 3;
};

class FakeEvdevSystem final : public EvdevSystem {
 public:
  explicit FakeEvdevSystem(std::shared_ptr<FakeKernel> k) : k_(std::move(k)) {}
  Status folder_readable() override {
    if (!k_->readable)
      return Status::failure("list /dev/input", 13, "cannot read /dev/input: Permission denied");
    return Status::success();
  }
  std::vector<std::string> device_paths() override {
    std::vector<std::string> out;
    for (const auto& [path, d] : k_->devices) out.push_back(path);
    return out;
  }
  Opened open_device(const std::string& path, int& fd) override {
    const FakeDevice& d = k_->devices.at(path);
    if (d.kind != Opened::keyboard) return d.kind;
    fd = k_->next_fd++;
    k_->open_fds[fd] = {path, d.generation};
    return d.kind;
  }
  bool read_keys(int fd, EvdevKeyBits& bits) override {
    const auto& [path, generation] = k_->open_fds.at(fd);
    auto it = k_->devices.find(path);
    if (it == k_->devices.end() || it->second.unplugged || it->second.generation != generation)
      return false;
    bits.fill(0);
    for (unsigned code : it->second.down)
      bits[code / 8] |= static_cast<unsigned char>(1U << (code % 8));
    return true;
  }
  void close_device(int fd) override {
    k_->open_fds.erase(fd);
    k_->closed.push_back(fd);
  }
  bool folder_changed() override { return std::exchange(k_->changed, false); }
  int folder_watch() const override { return kFolderWatch; }
  void drain(int fd, EvdevKeyBits& pressed) override {
    for (unsigned code : std::exchange(k_->devices.at(k_->open_fds.at(fd).first).presses, {}))
      pressed[code / 8] |= static_cast<unsigned char>(1U << (code % 8));
  }
  static constexpr int kFolderWatch = 99;

 private:
  std::shared_ptr<FakeKernel> k_;
};

// Takes one real sample and lists the down codes in ascending order. Each call therefore has the
// effects of a sample: it drops keyboards that fail to read and uses up a remembered press.
std::vector<int> down_codes(KeyboardSampler& s) {
  KeyStateSnapshot snap;
  s.sample(snap);
  std::vector<int> out;
  for (int i = 0; i < 256; ++i)
    if (key_down(snap[static_cast<std::size_t>(i)])) out.push_back(i);
  return out;
}

Result<std::unique_ptr<EvdevSampler>> open_on(const std::shared_ptr<FakeKernel>& k) {
  return EvdevSampler::open(std::make_unique<FakeEvdevSystem>(k), "/dev/input");
}

TEST(HotkeyEvdevSampler, KeysOfEveryKeyboardCountAndOtherDevicesAreNeverRead) {
  auto k = std::make_shared<FakeKernel>();
  k->devices["/dev/input/event0"].down = {KEY_F5};
  k->devices["/dev/input/event1"].down = {KEY_LEFTCTRL};
  k->devices["/dev/input/event2"].kind = EvdevSystem::Opened::not_keyboard;  // power button
  auto opened = open_on(k);
  ASSERT_TRUE(opened.ok()) << opened.status().why;
  auto sampler = std::move(opened).value();
  EXPECT_EQ(sampler->keyboard_count(), 2u);
  EXPECT_EQ(down_codes(*sampler), (std::vector<int>{17, 116, 0xA2}));
  k->devices["/dev/input/event0"].down.clear();
  EXPECT_EQ(down_codes(*sampler), (std::vector<int>{17, 0xA2}));
}

TEST(HotkeyEvdevSampler, KeyboardsThatComeAndGo) {
  auto k = std::make_shared<FakeKernel>();
  k->devices["/dev/input/event0"].down = {KEY_F5};
  auto opened = open_on(k);
  ASSERT_TRUE(opened.ok()) << opened.status().why;
  auto sampler = std::move(opened).value();

  // Plugged in later: seen once the folder reports a change.
  k->devices["/dev/input/event4"].down = {KEY_F6};
  EXPECT_EQ(down_codes(*sampler), std::vector<int>{116});
  k->changed = true;
  EXPECT_EQ(down_codes(*sampler), (std::vector<int>{116, 117}));

  // Unplugged: dropped and closed, the others still count.
  k->devices.erase("/dev/input/event0");
  EXPECT_EQ(down_codes(*sampler), std::vector<int>{117});
  EXPECT_EQ(sampler->keyboard_count(), 1u);
  EXPECT_EQ(k->closed.size(), 1u);

  // Replaced under the same name before any change was reported: the old
  // handle fails, the new device is opened at once.
  FakeDevice& again = k->devices["/dev/input/event4"];
  again.generation = 1;
  again.down = {KEY_F7};
  EXPECT_TRUE(down_codes(*sampler).empty());
  EXPECT_EQ(down_codes(*sampler), std::vector<int>{118});
  EXPECT_EQ(sampler->keyboard_count(), 1u);

  // Every keyboard gone: all keys up, no failure.
  k->devices.clear();
  EXPECT_TRUE(down_codes(*sampler).empty());
  EXPECT_EQ(sampler->keyboard_count(), 0u);
  EXPECT_TRUE(k->open_fds.empty());
}

TEST(HotkeyEvdevSampler, APressReadFromADeviceShowsOnceEvenWhenAlreadyOver) {
  auto k = std::make_shared<FakeKernel>();
  k->devices["/dev/input/event0"];
  k->devices["/dev/input/event1"];
  auto opened = open_on(k);
  ASSERT_TRUE(opened.ok()) << opened.status().why;
  auto sampler = std::move(opened).value();
  const std::vector<int> fds = sampler->watched_descriptors();
  EXPECT_EQ(fds, (std::vector<int>{3, 4, FakeEvdevSystem::kFolderWatch}));

  // Pressed and released before anything sampled: only the events tell.
  k->devices["/dev/input/event1"].presses = {KEY_F5};
  EXPECT_TRUE(down_codes(*sampler).empty()) << "not read yet";
  sampler->on_readable(4);
  EXPECT_EQ(down_codes(*sampler), std::vector<int>{116});
  EXPECT_TRUE(down_codes(*sampler).empty()) << "seen once, then up";
  sampler->on_readable(FakeEvdevSystem::kFolderWatch);  // nothing to drain there
  EXPECT_TRUE(down_codes(*sampler).empty());
}

TEST(HotkeyEvdevSampler, SaysWhyWhenNoKeyboardCanBeRead) {
  struct Case {
    bool readable;
    std::vector<EvdevSystem::Opened> devices;
    const char* why;
  };
  using O = EvdevSystem::Opened;
  const Case cases[] = {
      {false, {}, "cannot read /dev/input"},
      {true, {}, "no keyboard found"},
      {true, {O::not_keyboard, O::failed}, "no keyboard found"},
      {true, {O::refused, O::not_keyboard}, "no permission"},
  };
  for (const Case& c : cases) {
    auto k = std::make_shared<FakeKernel>();
    k->readable = c.readable;
    int n = 0;
    for (O kind : c.devices) k->devices["/dev/input/event" + std::to_string(n++)].kind = kind;
    const auto opened = open_on(k);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.status().why.find(c.why), std::string::npos) << opened.status().why;
  }
}

}  // namespace
}  // namespace sb
