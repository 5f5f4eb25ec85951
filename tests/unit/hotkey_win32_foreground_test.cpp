// Whether the hotkeys reach the window in front, over a scripted probe, and
// the system's probe of our own integrity level.
#include <windows.h>

#include <gtest/gtest.h>

#include "hotkeys/win32/foreground_elevation_win32.h"

namespace sb {
namespace {

constexpr DWORD kMedium = SECURITY_MANDATORY_MEDIUM_RID;
constexpr DWORD kHigh = SECURITY_MANDATORY_HIGH_RID;
constexpr DWORD kSystem = SECURITY_MANDATORY_SYSTEM_RID;

class ScriptedProbe final : public ForegroundProbe {
 public:
  ForegroundFacts foreground() override { return facts; }
  DWORD own_integrity() override {
    ++own_reads;
    return own;
  }
  ForegroundFacts facts;
  DWORD own = kMedium;
  int own_reads = 0;
};

ForegroundFacts other(DWORD integrity, bool denied = false) {
  ForegroundFacts facts;
  facts.window = true;
  facts.integrity = integrity;
  facts.denied = denied;
  return facts;
}

TEST(HotkeyWin32Foreground, OutOfReachWhenTheWindowInFrontIsAboveUs) {
  ForegroundFacts ours;
  ours.window = ours.ours = true;
  struct Case {
    const char* what;
    ForegroundFacts facts;
    DWORD own;
    bool out_of_reach;
  };
  const Case cases[] = {
      {"nothing in front (a desktop switch)", ForegroundFacts{}, kMedium, false},
      {"our own window", ours, kMedium, false},
      {"a program at our level", other(kMedium), kMedium, false},
      {"a program run as administrator", other(kHigh), kMedium, true},
      {"a system program", other(kSystem), kMedium, true},
      {"its process refuses to be opened", other(0, true), kMedium, true},
      {"a process that ended before it was opened", other(0), kMedium, false},
      {"a board run as administrator, an elevated program", other(kHigh), kHigh, false},
      {"our own level unread", other(kHigh), 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keys_out_of_reach(c.facts, c.own), c.out_of_reach) << c.what;
}

TEST(HotkeyWin32Foreground, TheHostIsToldOncePerSession) {
  ScriptedProbe probe;
  ElevatedForegroundNotice notice(probe);
  probe.facts = other(kMedium);
  EXPECT_FALSE(notice.check());
  probe.facts = other(kHigh);
  EXPECT_TRUE(notice.check()) << "the first elevated window in front";
  EXPECT_TRUE(notice.told());
  EXPECT_FALSE(notice.check()) << "the same window again";
  probe.facts = other(kMedium);
  EXPECT_FALSE(notice.check());
  probe.facts = other(0, true);
  EXPECT_FALSE(notice.check()) << "another elevated window later";
  EXPECT_EQ(probe.own_reads, 1) << "our own level is read once";
}

// The system's probe reads our own level (what a window in front is
// compared with); what is in front depends on the desktop the test runs on.
TEST(HotkeyWin32Foreground, TheSystemProbeReadsOurOwnLevel) {
  EXPECT_GE(system_foreground_probe()->own_integrity(), kMedium);
}

}  // namespace
}  // namespace sb
