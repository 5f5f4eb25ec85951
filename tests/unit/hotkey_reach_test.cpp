/*
 * Checks the text that tells the user when hotkeys do not work everywhere. hotkey_notice takes a
 * status and the bound key codes and returns a short line and longer details, both empty when
 * there is nothing to tell. The tests build a status by hand, with the helpers below, and look for
 * the parts of the text that matter.
 */
#include "hotkeys/hotkey_reach.h"

#include <gtest/gtest.h>

#include "hotkeys/bindings.h"
#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

// Sets only the source and the reach; a test that needs a grant or a reason fills it in
// afterwards.
HotkeyStatus status(const char* source, HotkeyReach reach) {
  HotkeyStatus s;
  s.source = source;
  s.reach = reach;
  return s;
}

// Gives each bound key its own name as trigger, so there is no difference to report.
std::vector<GrantedKey> all_as_asked() {
  std::vector<GrantedKey> keys;
  for (std::uint8_t code : bound_key_codes()) keys.push_back({code, key_name(code)});
  return keys;
}

TEST(HotkeyNotice, SaysSomethingExactlyWhenAKeyIsNotSeenEverywhere) {
  HotkeyStatus portal_all = status("portal", HotkeyReach::global);
  portal_all.granted_by_desktop = true;
  portal_all.granted = all_as_asked();
  // No keys are granted here either, but granted_by_desktop has not been set. That flag is what
  // separates an answer still to come from a refusal, which does give a notice.
  HotkeyStatus portal_waiting = status("portal", HotkeyReach::global);
  HotkeyStatus portal_lower_case = portal_all;
  // Turns "F10" into "f10", so triggers have to be compared without regard to case.
  for (GrantedKey& k : portal_lower_case.granted) k.trigger[0] = 'f';

  struct Case {
    const char* name;
    HotkeyStatus status;
    bool notice;
  };
  const Case cases[] = {
      {"x11", status("x11", HotkeyReach::global), false},
      {"evdev", status("evdev", HotkeyReach::global), false},
      {"portal before the desktop answered", portal_waiting, false},
      {"portal granted all as asked", portal_all, false},
      {"triggers spelt otherwise", portal_lower_case, false},
      {"xwayland", status("x11", HotkeyReach::focus_only), true},
      {"none", status("none", HotkeyReach::none), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HotkeyNotice n = hotkey_notice(c.status, bound_key_codes());
    EXPECT_EQ(!n.line.empty(), c.notice) << n.line;
    EXPECT_EQ(!n.details.empty(), c.notice) << n.details;
  }
}

TEST(HotkeyNotice, FocusOnlySaysWhatWouldMakeTheKeysGlobalAndWhy) {
  HotkeyStatus s = status("x11", HotkeyReach::focus_only);
  s.why = "portal: no desktop portal on the session bus; evdev: no permission";
  const HotkeyNotice n = hotkey_notice(s, bound_key_codes());
  EXPECT_NE(n.line.find("仅在本软件窗口激活时有效"), std::string::npos) << n.line;
  for (const char* part : {"only while the board's window has the focus", "portal", "input devices",
                           "no desktop portal on the session bus"}) {
    EXPECT_NE(n.details.find(part), std::string::npos) << part << " in " << n.details;
  }
}

TEST(HotkeyNotice, ListsTheKeysTheDesktopGrantedWithChangedTriggers) {
  HotkeyStatus s = status("portal", HotkeyReach::global);
  s.granted_by_desktop = true;
  // Given out of order to show the sorting. F4 and F10 kept their own triggers and are listed by
  // name alone; F5 was changed, so its new trigger follows the name.
  s.granted = {{vk::f(10), "F10"}, {vk::f(5), "Ctrl+Shift+P"}, {vk::f(4), "F4"}, {vk::f(1), "F1"}};
  const HotkeyNotice n = hotkey_notice(s, bound_key_codes());
  // In key order; a key not bound (F1) is not listed.
  EXPECT_NE(n.line.find("F4、F5=Ctrl+Shift+P、F10；"), std::string::npos) << n.line;
  EXPECT_NE(n.details.find("F4, F5=Ctrl+Shift+P, F10; the other keys do nothing"),
            std::string::npos)
      << n.details;

  // granted_by_desktop is still true, so an empty list now means that the desktop answered and
  // granted nothing.
  s.granted = {};  // refused in the desktop's dialog
  const HotkeyNotice refused = hotkey_notice(s, bound_key_codes());
  EXPECT_NE(refused.line.find("没有授权"), std::string::npos) << refused.line;
  EXPECT_NE(refused.details.find("granted none"), std::string::npos) << refused.details;
}

}  // namespace
}  // namespace sb
