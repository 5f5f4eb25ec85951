/*
 * Plays short scripts of presses, releases and samples into a PortalKeyState and compares what
 * each sample saw.
 */
#include "hotkeys/linux/portal_key_state.h"

#include <gtest/gtest.h>

#include <string>

#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

// F5's state over successive samples, 'D' down and 'u' up, after each step.
TEST(PortalKeyState, EveryReportedPressIsSeenByAtLeastOneSample) {
  const std::uint8_t f5 = vk::f(5);
  struct Case {
    const char* name;
    const char* steps;  // p press, r release, s sample
    const char* seen;
  };
  // In "prss" the press is over before the first sample, yet that sample shows it and the next
  // shows the key up. In "psps ss" the second press comes without a release, so one sample shows
  // the key up first and the press appears as a new one.
  const Case cases[] = {
      {"held across samples", "pssrs", "DDu"},
      {"pressed and released between two samples", "prss", "Du"},
      {"pressed again with no release between", "psps ss", "Du DD"},
      {"two taps in one burst count once", "prprss", "Du"},
      {"released and pressed again between two samples", "psrpss", "DuD"},
      {"a release alone", "rs", "u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortalKeyState keys;
    std::string seen;
    for (const char* step = c.steps; *step; ++step) {
      switch (*step) {
        case 'p': keys.press(f5); break;
        case 'r': keys.release(f5); break;
        case ' ': seen += ' '; break;
        case 's': {
          KeyStateSnapshot snap;
          // Filled with a value other than zero, so an entry the sampler fails to write shows up
          // in the comparison below.
          snap.fill(-1);
          keys.sample(snap);
          seen += key_down(snap[f5]) ? 'D' : 'u';
          snap[f5] = 0;
          EXPECT_EQ(snap, KeyStateSnapshot{}) << "only F5 may be down";
          break;
        }
      }
    }
    EXPECT_EQ(seen, c.seen);
  }
}

}  // namespace
}  // namespace sb
