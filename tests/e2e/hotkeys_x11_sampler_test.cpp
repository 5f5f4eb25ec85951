// The X11 keyboard sampler against a real X server (a private Xvfb started
// here): keys pressed through XTest show up under their virtual-key codes,
// stay down across ticks that learn nothing new, and a change of the
// keyboard mapping is followed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hotkeys/linux/x11_sampler.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sb {
namespace {

// A private Xvfb on a free display number that it picks itself. -noreset:
// by default the server resets when its last client leaves, refusing
// connections meanwhile.
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen",
             "0", "320x240x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number once it accepts connections; EOF means it failed.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class X11SamplerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new PrivateXServer; }
  static void TearDownTestSuite() { delete server_; }

  void SetUp() override {
    ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
    auto opened = X11Sampler::open(server_->name().c_str());
    ASSERT_TRUE(opened.ok()) << opened.status().why;
    sampler_ = std::move(opened).value();
    keyboard_ = XOpenDisplay(server_->name().c_str());
    ASSERT_NE(keyboard_, nullptr);
  }
  void TearDown() override {
    if (keyboard_ != nullptr) XCloseDisplay(keyboard_);
  }

  void set_key(KeyCode code, bool down) {
    XTestFakeKeyEvent(keyboard_, code, down ? True : False, CurrentTime);
    XSync(keyboard_, False);  // processed by the server once this returns
  }
  std::vector<int> down_codes() {
    KeyStateSnapshot s;
    sampler_->sample(s);
    std::vector<int> down;
    for (int i = 0; i < 256; ++i)
      if (key_down(s[static_cast<std::size_t>(i)])) down.push_back(i);
    return down;
  }
  // The server sends the key event to the sampler's connection in the same
  // flush as its answer to the presser, not necessarily first: wait for it.
  std::vector<int> codes_once_settled(const std::vector<int>& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<int> down = down_codes();
    while (down != expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      down = down_codes();
    }
    return down;
  }

  static PrivateXServer* server_;
  std::unique_ptr<X11Sampler> sampler_;
  Display* keyboard_ = nullptr;
};

PrivateXServer* X11SamplerTest::server_ = nullptr;

TEST_F(X11SamplerTest, HeldKeysShowUnderTheirCodesAndOnlyWhileHeld) {
  struct Case {
    KeySym keysym;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {XK_F3, {114}},
      {XK_F4, {115}},
      {XK_F5, {116}},
      {XK_F9, {120}},
      {XK_F10, {121}},
      {XK_a, {'A'}},
      {XK_7, {'7'}},
      {XK_Left, {0x25}},
      {XK_Shift_L, {16, 0xA0}},
      {XK_Control_R, {17, 0xA3}},
      {XK_Alt_L, {18, 0xA4}},
      {XK_Super_L, {91}},
  };
  EXPECT_TRUE(down_codes().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.keysym));
    const KeyCode code = XKeysymToKeycode(keyboard_, c.keysym);
    ASSERT_NE(code, 0);
    set_key(code, true);
    EXPECT_EQ(codes_once_settled(c.codes), c.codes);
    set_key(code, false);
    EXPECT_TRUE(codes_once_settled({}).empty());
  }

  // Two keys at once: both, and a chord keeps its modifier.
  const KeyCode ctrl = XKeysymToKeycode(keyboard_, XK_Control_L);
  const KeyCode f5 = XKeysymToKeycode(keyboard_, XK_F5);
  set_key(ctrl, true);
  set_key(f5, true);
  const std::vector<int> chord{17, 116, 0xA2};
  EXPECT_EQ(codes_once_settled(chord), chord);
  set_key(f5, false);
  set_key(ctrl, false);
  EXPECT_TRUE(codes_once_settled({}).empty());
}

TEST_F(X11SamplerTest, AHeldKeyStaysDownThroughQuietTicksAndTheSlowRequery) {
  // Xvfb has XInput 2: ticks without a key event must not ask the server.
  EXPECT_TRUE(sampler_->listens_to_key_events());
  const KeyCode f9 = XKeysymToKeycode(keyboard_, XK_F9);
  set_key(f9, true);
  ASSERT_EQ(codes_once_settled({120}), std::vector<int>{120});
  for (int tick = 0; tick < 2 * X11Sampler::kRequeryTicks + 1; ++tick)
    ASSERT_EQ(down_codes(), std::vector<int>{120}) << "tick " << tick;
  set_key(f9, false);
  EXPECT_TRUE(codes_once_settled({}).empty());
}

TEST_F(X11SamplerTest, AWatchedConnectionIsReadOnlyWhenTheWatcherSaysItHasData) {
  const int fd = sampler_->watch_connection();
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(down_codes().empty());
  const KeyCode f9 = XKeysymToKeycode(keyboard_, XK_F9);
  for (const bool down : {true, false}) {
    SCOPED_TRACE(down ? "pressed" : "released");
    const std::vector<int> before = down ? std::vector<int>{} : std::vector<int>{120};
    const std::vector<int> after = down ? std::vector<int>{120} : std::vector<int>{};
    set_key(f9, down);
    pollfd readable{fd, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1);
    EXPECT_EQ(down_codes(), before);  // a tick leaves the socket to the watcher
    sampler_->on_readable();
    EXPECT_EQ(down_codes(), after);
  }
}

TEST_F(X11SamplerTest, FollowsAChangeOfTheKeyboardMapping) {
  const KeyCode key = XKeysymToKeycode(keyboard_, XK_q);
  ASSERT_NE(key, 0);
  int per_code = 0;
  KeySym* old = XGetKeyboardMapping(keyboard_, key, 1, &per_code);
  ASSERT_NE(old, nullptr);
  std::vector<KeySym> remapped(static_cast<std::size_t>(per_code), NoSymbol);
  remapped[0] = XK_F7;

  XChangeKeyboardMapping(keyboard_, key, per_code, remapped.data(), 1);
  XSync(keyboard_, False);
  set_key(key, true);
  EXPECT_EQ(codes_once_settled({118}), std::vector<int>{118});
  set_key(key, false);
  EXPECT_TRUE(codes_once_settled({}).empty());

  XChangeKeyboardMapping(keyboard_, key, per_code, old, 1);
  XSync(keyboard_, False);
  XFree(old);
  set_key(key, true);
  EXPECT_EQ(codes_once_settled({'Q'}), std::vector<int>{'Q'});
  set_key(key, false);
  EXPECT_TRUE(codes_once_settled({}).empty());
}

}  // namespace
}  // namespace sb
