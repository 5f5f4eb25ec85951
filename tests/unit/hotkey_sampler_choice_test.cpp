#include "hotkeys/linux/sampler_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <unistd.h>

#include "hotkeys/linux/evdev_sampler.h"
#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

// Reports the key code it was made with as down, so a snapshot tells which
// source the switch samples; reports changes when the test plays them, and
// says while it lives.
class Marker final : public KeyboardSampler {
 public:
  Marker(std::uint8_t code, std::map<std::uint8_t, Marker*>& live) : code_(code), live_(live) {
    live_[code_] = this;
  }
  // Writes to the map in FakeSources, so the fakes must outlive the switch that owns the markers;
  // the tests declare them first for that reason.
  ~Marker() override { live_.erase(code_); }
  void sample(KeyStateSnapshot& out) override {
    // sampled() passes a snapshot it has not initialised, so stale words could otherwise read as
    // keys held down.
    out.fill(0);
    out[code_] = kKeyDownWord;
  }
  void watch_changes(std::function<void()> on_change) override {
    on_change_ = std::move(on_change);
  }
  bool reports_changes() const override { return true; }
  void change() {
    // Before watch_changes() the function is empty, and calling an empty std::function throws.
    if (on_change_) on_change_();
  }

 private:
  std::uint8_t code_;
  std::map<std::uint8_t, Marker*>& live_;
  std::function<void()> on_change_;
};

// One fake per source: opens or says why, and keeps the events it was given.
struct FakeSources {
  std::map<std::string, const char*> refusals;  // source -> why it cannot open
  // An entry stays after its source is dropped, which lets a test send late reports from a source
  // no longer in use.
  std::map<std::string, SourceEvents> events;
  std::map<std::string, int> opened;
  std::map<std::uint8_t, Marker*> live;  // by code: 1 x11, 2 portal, 3 evdev

  SourceOpener opener(const std::string& name, std::uint8_t code) {
    return [this, name, code](const SourceEvents& ev) -> Result<std::unique_ptr<KeyboardSampler>> {
      if (auto r = refusals.find(name); r != refusals.end())
        return Status::failure("open " + name, 0, r->second);
      events[name] = ev;
      ++opened[name];
      return std::make_unique<Marker>(code, live);
    };
  }
  KeyboardSources sources(SessionType session) {
    return {session, opener("x11", 1), opener("portal", 2), opener("evdev", 3)};
  }
};

// Returns the lowest code that is down, or 0 when no key is, which is why the marker codes start
// at 1.
std::uint8_t sampled(KeyboardSampler& s) {
  KeyStateSnapshot snap;
  s.sample(snap);
  for (std::size_t i = 0; i < snap.size(); ++i) {
    if (key_down(snap[i])) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

// The table shows the order of the rows: x11 then evdev in an X11 session; portal, evdev, then x11
// under Wayland. In "xwayland only" the portal and evdev refuse, so x11 opens with reach
// focus_only, sampled() gives 1, and both refusals must appear in the status text.
TEST(HotkeySourceChoice, RowsInOrderBySessionWithOverrideAndReasons) {
  using R = HotkeyReach;
  constexpr auto X = SessionType::x11;
  constexpr auto W = SessionType::wayland;
  const char* kNoDisplay = "no display";
  const char* kNoShortcuts = "the desktop portal offers no global shortcuts";
  const char* kNoPermission = "no permission";
  struct Case {
    const char* name;
    SessionType session;
    std::map<std::string, const char*> refusals;
    const char* override_name;
    const char* source;
    R reach;
    // An empty list is a check too: status.why must then be empty.
    std::vector<const char*> reasons;  // each must appear in status.why
  };
  const Case cases[] = {
      {"x11 session", X, {}, "", "x11", R::global, {}},
      {"x11 session, no display", X, {{"x11", kNoDisplay}}, "", "evdev", R::global, {kNoDisplay}},
      {"wayland with the portal", W, {}, "", "portal", R::global, {}},
      {"portal without global shortcuts",
       W,
       {{"portal", kNoShortcuts}},
       "",
       "evdev",
       R::global,
       {kNoShortcuts}},
      {"xwayland only",
       W,
       {{"portal", kNoShortcuts}, {"evdev", kNoPermission}},
       "",
       "x11",
       R::focus_only,
       {kNoShortcuts, kNoPermission}},
      {"nothing",
       W,
       {{"portal", "no portal"}, {"evdev", kNoPermission}, {"x11", kNoDisplay}},
       "",
       "none",
       R::none,
       {"no portal", kNoPermission, kNoDisplay}},
      {"override evdev", W, {}, "evdev", "evdev", R::global, {}},
      {"override x11 on wayland", W, {}, "x11", "x11", R::focus_only, {}},
      {"override portal on x11", X, {}, "portal", "portal", R::global, {}},
      {"override none", X, {}, "none", "none", R::none, {"SB_KEYBOARD_SOURCE=none"}},
      {"override that fails tries nothing else",
       W,
       {{"evdev", kNoPermission}},
       "evdev",
       "none",
       R::none,
       {kNoPermission}},
      {"unknown override: usual order",
       W,
       {},
       "joystick",
       "portal",
       R::global,
       {"SB_KEYBOARD_SOURCE=joystick"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSources fakes;
    fakes.refusals = c.refusals;
    std::vector<HotkeyStatus> heard;
    // The constructor itself chooses the source and reports the status once, so the callback has
    // run before the next line. An empty override name means the usual order.
    KeyboardSourceSwitch chosen(keyboard_source_rows(fakes.sources(c.session)), c.override_name,
                                [&](const HotkeyStatus& s) { heard.push_back(s); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(chosen.status().source, c.source);
    EXPECT_EQ(chosen.status().reach, c.reach);
    for (const char* reason : c.reasons) {
      EXPECT_NE(chosen.status().why.find(reason), std::string::npos) << chosen.status().why;
    }
    if (c.reasons.empty()) {
      EXPECT_EQ(chosen.status().why, "");
    }
    // With source "none" the switch still has to hand back a snapshot without a key down, hence
    // the 0.
    const std::map<std::string, std::uint8_t> marker{
        {"x11", 1}, {"portal", 2}, {"evdev", 3}, {"none", 0}};
    EXPECT_EQ(sampled(chosen), marker.at(c.source));
    // Only the chosen source is open.
    int open = 0;
    // Sums successful openings, so a source that was opened and then dropped in favour of another
    // would also show up here.
    for (const auto& [name, count] : fakes.opened) open += count;
    EXPECT_EQ(open, std::string(c.source) == "none" ? 0 : 1);
  }
}

TEST(HotkeySourceChoice, APortalThatFailsLaterGivesWayToTheNextRowAtTheNextSample) {
  FakeSources fakes;
  // With evdev refusing, the row that takes over from the portal is x11, marker code 1.
  fakes.refusals = {{"evdev", "no permission"}};
  std::vector<HotkeyStatus> heard;
  KeyboardSourceSwitch chosen(keyboard_source_rows(fakes.sources(SessionType::wayland)), "",
                              [&](const HotkeyStatus& s) { heard.push_back(s); });
  ASSERT_EQ(chosen.status().source, "portal");
  const SourceEvents portal = fakes.events.at("portal");

  portal.granted({{vk::f(5), "F5"}, {vk::f(4), "Ctrl+P"}});
  // The first status came from the constructor, the second from the grant.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard.back().granted_by_desktop);
  ASSERT_EQ(heard.back().granted.size(), 2u);
  EXPECT_EQ(heard.back().granted[1].trigger, "Ctrl+P");

  // Reported from inside the portal's own code: nothing changes until the
  // registry samples again, so the source is never destroyed under itself.
  portal.failed("the desktop portal opened no shortcut session within 5 s");
  portal.failed("a second report is ignored");
  EXPECT_EQ(chosen.status().source, "portal");
  EXPECT_EQ(sampled(chosen), 1);  // x11 through XWayland
  EXPECT_EQ(chosen.status().source, "x11");
  EXPECT_EQ(chosen.status().reach, HotkeyReach::focus_only);
  // The grant belonged to the portal and must not carry over to the x11 status.
  EXPECT_FALSE(chosen.status().granted_by_desktop);
  EXPECT_NE(chosen.status().why.find("portal: the desktop portal opened no shortcut session"),
            std::string::npos)
      << chosen.status().why;
  EXPECT_EQ(chosen.status().why.find("second report"), std::string::npos);

  // The dropped portal's late events change nothing.
  portal.granted({});
  portal.failed("late");
  EXPECT_EQ(sampled(chosen), 1);
  EXPECT_EQ(chosen.status().source, "x11");
}

TEST(HotkeySourceChoice, ChangesOfTheSourceInUseAndItsFailureWakeTheCaller) {
  FakeSources fakes;
  fakes.refusals = {{"evdev", "no permission"}};
  KeyboardSourceSwitch chosen(keyboard_source_rows(fakes.sources(SessionType::wayland)), "",
                              [](const HotkeyStatus&) {});
  int woken = 0;
  // As the registry does: every change samples at once.
  chosen.watch_changes([&] {
    // The sample runs inside the callback, so a failure report leads to the fallback before
    // failed() returns.
    ++woken;
    sampled(chosen);
  });
  EXPECT_TRUE(chosen.reports_changes());
  fakes.live.at(2)->change();
  EXPECT_EQ(woken, 1);

  // The failure wakes the caller, whose sample falls back to X11 while the
  // portal's own report is still running: the portal lives until the next
  // sample.
  fakes.events.at("portal").failed("the desktop closed the shortcut session");
  EXPECT_EQ(woken, 2);
  EXPECT_EQ(chosen.status().source, "x11");
  // Looks before calling at(), which would throw if the portal's marker were already destroyed;
  // the assertion then stops the test before the pointer is used.
  Marker* old_portal = fakes.live.count(2) ? fakes.live.at(2) : nullptr;
  ASSERT_NE(old_portal, nullptr);
  old_portal->change();
  EXPECT_EQ(woken, 2) << "a dropped source wakes nobody";
  // This sample starts after failed() has returned, so the switch can now destroy the old portal,
  // and the marker's destructor removes code 2 from the map.
  EXPECT_EQ(sampled(chosen), 1);
  EXPECT_EQ(fakes.live.count(2), 0u);

  // watch_changes() was called once, while the portal was in use, so the switch itself must have
  // handed the listener to x11.
  fakes.live.at(1)->change();
  EXPECT_EQ(woken, 3) << "the listener passes to the source that took over";
}

TEST(HotkeySourceChoice, EvdevGivesAReasonWhenItSeesNoKeyboard) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("sb_evdev_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "event0") << "not a device";  // opens, but answers no ioctl
  const auto none = EvdevSampler::open(folder.string());
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.status().why.find("no keyboard found"), std::string::npos) << none.status().why;

  fs::remove_all(folder);
  const auto unreadable = EvdevSampler::open(folder.string());
  ASSERT_FALSE(unreadable.ok());
  EXPECT_NE(unreadable.status().why.find("cannot read"), std::string::npos)
      << unreadable.status().why;
}

}  // namespace
}  // namespace sb
