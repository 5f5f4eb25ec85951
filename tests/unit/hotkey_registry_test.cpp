#include "hotkeys/hotkey_registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fake_keyboard_sampler.h"
#include "tests/support/fake_thread_starter.h"
#include "tests/support/fake_timer_starter.h"
#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

constexpr std::uint8_t F5 = vk::f(5), F6 = vk::f(6), F7 = vk::f(7), F8 = vk::f(8);
constexpr std::uint8_t Q = 'Q';
constexpr std::uint8_t Shift = vk::kShift, Ctrl = vk::kControl, Alt = vk::kMenu;
constexpr std::uint8_t LWin = vk::kLWin, RWin = vk::kRWin;

struct Rig {
  FakeKeyboardSampler keys;
  FakeTimerStarter timer;
  FakeThreadStarter threads;
  // Each sample is `step` after the one before, a tick apart.
  std::chrono::milliseconds step{10};
  std::chrono::steady_clock::time_point now{};
  HotkeyRegistry registry{keys, timer, threads, [this] { return now += step; }};

  // tick and returns the ids started by it, in start order.
  std::vector<std::int32_t> tick(const std::vector<int>& held) {
    // `held` is the whole keyboard, so any key not named in it is up for this tick.
    hold(held);
    // Drops starts left from earlier ticks, so the result holds this tick's ids only. An action
    // dropped here is never run.
    threads.started.clear();
    timer.tick();
    return threads.ids();
  }
  // The source reports a change: the registry samples at once.
  std::vector<std::int32_t> change(const std::vector<int>& held) {
    hold(held);
    threads.started.clear();
    keys.change();
    return threads.ids();
  }
  void hold(const std::vector<int>& held) {
    keys.release_all();
    for (int k : held) {
      // Bit 0x100 marks a tap: tap(F5) is 0x174, and the mask gives back 0x74. Such a key is
      // reported as tapped since the last sample but not as down.
      if (k & 0x100) keys.tap(static_cast<std::uint8_t>(k & 0xFF));
      else keys.press(static_cast<std::uint8_t>(k));
    }
  }
};

constexpr int tap(std::uint8_t key) { return 0x100 | key; }

HotkeyHandler noop() {
  return [](std::int32_t) {};
}

// The table every firing scenario runs against.
constexpr std::int32_t kF5 = 1'000'001, kF6 = 1'000'002, kCtrlF5 = 1'000'003;
// Ids count up in the order of registration, so these values hold only while register_table keeps
// its order.
constexpr std::int32_t kAltF7WithQ = 1'000'004, kWinF8 = 1'000'005;

// A failed ASSERT leaves only this helper, not the test that called it.
void register_table(HotkeyRegistry& r) {
  ASSERT_EQ(r.register_hotkey(noop(), F5), kF5);
  ASSERT_EQ(r.register_hotkey(noop(), F6), kF6);
  // The same key as the first entry but with a modifier, hence an entry and an id of its own.
  ASSERT_EQ(r.register_hotkey(noop(), F5, vk::kModControl), kCtrlF5);
  ASSERT_EQ(r.register_hotkey(noop(), F7, vk::kModAlt, Q), kAltF7WithQ);
  ASSERT_EQ(r.register_hotkey(noop(), F8, vk::kModWin), kWinF8);
}

struct Step {
  std::vector<int> held;
  std::vector<std::int32_t> fired;
};

struct Scenario {
  std::string name;
  std::vector<Step> steps;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class Firing : public ::testing::TestWithParam<Scenario> {};

TEST_P(Firing, FiresOnlyAsTheKeysGoDownWithTheirExactModifiers) {
  Rig rig;
  register_table(rig.registry);
  int n = 0;
  for (const Step& step : GetParam().steps) {
    EXPECT_EQ(rig.tick(step.held), step.fired) << "tick " << ++n;
  }
}

// A press counts for its entry even when it does not fire. With Shift and F5 the first tick fires
// nothing but latches F5, so F5 alone on the next tick is no new press; only after an empty tick
// does it fire. Likewise Q pressed after Alt and F7 comes too late: F7 must go up and down again.
// The right Windows key is not a modifier here, so F5 fires while it is held. The last scenario
// lists F6 first, yet the order of registration decides.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Firing,
    ::testing::Values(
        Scenario{"HeldKeyFiresOnce", {{{F5}, {kF5}}, {{F5}, {}}, {{F5}, {}}, {{F5}, {}}}},
        Scenario{"ReleaseAndPressFiresAgain", {{{F5}, {kF5}}, {{}, {}}, {{F5}, {kF5}}}},
        Scenario{"TapBetweenTicksFiresNothing", {{{tap(F5)}, {}}, {{}, {}}, {{F5}, {kF5}}}},
        Scenario{"ExtraModifierBlocksAndSpendsThePress",
                 // Shift before F5 and released while F5 stays down: nothing.
                 {{{Shift, F5}, {}}, {{F5}, {}}, {{}, {}}, {{F5}, {kF5}}}},
        Scenario{"ExactModifierPicksItsOwnEntry", {{{Ctrl, F5}, {kCtrlF5}}, {{F5}, {}}}},
        Scenario{"ModifierPressedAfterTheKeyDoesNotRescue",
                 {{{F5}, {kF5}}, {{Ctrl, F5}, {}}, {{Ctrl}, {}}, {{Ctrl, F5}, {kCtrlF5}}}},
        Scenario{"MissingModifierBlocks", {{{F7, Q}, {}}, {{Alt, F7, Q}, {}}}},
        Scenario{
            "SecondKeyMustAlreadyBeDown",
            {{{Alt, F7}, {}}, {{Alt, F7, Q}, {}}, {{Alt, Q}, {}}, {{Alt, Q, F7}, {kAltF7WithQ}}}},
        Scenario{"OnlyTheLeftWindowsKeyCounts",
                 {{{RWin, F8}, {}}, {{RWin, F5}, {kF5}}, {{}, {}}, {{LWin, F8}, {kWinF8}}}},
        Scenario{"TwoKeysInOneTickFireInTableOrder", {{{F6, F5}, {kF5, kF6}}}}),
    [](const auto& test_info) { return test_info.param.name; });

// A source that reports every change: a change samples at once; the ticks
// run only while a key is down or an entry is latched.
enum class Via { tick, change };

// `ticking_after` is whether the timer should still run once the step is done.
struct WakeStep {
  Via via;
  std::vector<int> held;
  std::vector<std::int32_t> fired;
  bool ticking_after;
};

struct WakeScenario {
  std::string name;
  std::vector<WakeStep> steps;
};

void PrintTo(const WakeScenario& s, std::ostream* os) { *os << s.name; }

class Waking : public ::testing::TestWithParam<WakeScenario> {};

TEST_P(Waking, ChangesSampleAtOnceAndQuietStopsTheTicks) {
  Rig rig;
  rig.keys.reports = true;
  register_table(rig.registry);
  ASSERT_TRUE(rig.registry.ticking()) << "the first tick decides whether all is quiet";
  int n = 0;
  for (const WakeStep& step : GetParam().steps) {
    ++n;
    const int samples = rig.keys.samples();
    // Read before the step, which may itself start or stop the timer.
    const bool was_ticking = rig.timer.running;
    const auto fired = step.via == Via::tick ? rig.tick(step.held) : rig.change(step.held);
    EXPECT_EQ(fired, step.fired) << "step " << n;
    // The registry, the timer and the sampler must agree on whether the ticks are paused.
    EXPECT_EQ(rig.registry.ticking(), step.ticking_after) << "step " << n;
    EXPECT_EQ(rig.timer.running, step.ticking_after) << "step " << n;
    EXPECT_EQ(rig.keys.told_paused, !step.ticking_after) << "step " << n;
    // A tick delivered to a paused timer must not reach the registry, so no sample may be taken.
    if (step.via == Via::tick && !was_ticking) {
      EXPECT_EQ(rig.keys.samples(), samples) << "step " << n << ": sampled while paused";
    }
  }
}

constexpr auto T = Via::tick;
constexpr auto C = Via::change;

// One quiet tick is enough to pause, and from then on a key is seen only if the source reports it:
// the second step of the first scenario holds F5 and nothing happens until the change. Q fires
// nothing alone, being only a second key, but while it is down the ticks go on. They also go on
// for a spent press, until the release has been seen. A press and release reported between two
// ticks still fires.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Waking,
    ::testing::Values(
        WakeScenario{"ChangeWhileQuietWakesAndFires",
                     {{T, {}, {}, false},
                      {T, {F5}, {}, false},  // no tick comes while paused: unseen
                      {C, {F5}, {kF5}, true},
                      {T, {F5}, {}, true},
                      {T, {F5}, {}, true},
                      {C, {}, {}, false}}},
        WakeScenario{"ReleaseWhileLatchedUnlatches",
                     {{C, {F5}, {kF5}, true}, {C, {}, {}, false}, {C, {F5}, {kF5}, true}}},
        WakeScenario{"ReleaseSeenOnlyByATickStillUnlatches",
                     // The source missed the release: the ticks go on and see it.
                     {{C, {F6}, {kF6}, true}, {T, {}, {}, false}, {C, {F6}, {kF6}, true}}},
        WakeScenario{"PressShorterThanATickFires",
                     {{T, {}, {}, false}, {C, {F5}, {kF5}, true}, {C, {}, {}, false}}},
        WakeScenario{"AnyKeyDownKeepsTicking",
                     {{C, {Q}, {}, true}, {T, {Q}, {}, true}, {C, {}, {}, false}}},
        WakeScenario{"SpentPressKeepsTickingUntilReleased",
                     // Shift before F5 spends the press; F5 stays latched.
                     {{C, {Shift, F5}, {}, true},
                      {C, {F5}, {}, true},
                      {T, {F5}, {}, true},
                      {C, {}, {}, false},
                      {C, {F5}, {kF5}, true}}},
        WakeScenario{"ExactModifiersStillRule",
                     {{C, {Ctrl}, {}, true}, {C, {Ctrl, F5}, {kCtrlF5}, true}, {C, {}, {}, false}}},
        WakeScenario{"TwoKeysInOneChangeFireInTableOrder",
                     {{C, {F6, F5}, {kF5, kF6}, true}, {T, {}, {}, false}}}),
    [](const auto& test_info) { return test_info.param.name; });

// A source that asks for a settle time: ups shorter than it are the press
// going on, which fires once, and the ticks run until the release settled.
TEST(HotkeyRegistry, AnUpShorterThanTheSourcesSettleTimeIsThePressGoingOn) {
  Rig rig;
  rig.keys.reports = true;
  rig.keys.settle = std::chrono::milliseconds(50);
  register_table(rig.registry);
  rig.tick({});
  EXPECT_EQ(rig.change({F5}), std::vector<std::int32_t>{kF5});
  for (const auto& held : std::vector<std::vector<int>>{{}, {}, {F5}, {}, {}, {}, {}}) {
    EXPECT_TRUE(rig.tick(held).empty());
    EXPECT_TRUE(rig.registry.ticking()) << "paused before the release settled";
  }
  EXPECT_TRUE(rig.tick({}).empty());  // 50 ms up: released
  EXPECT_FALSE(rig.registry.ticking());
  EXPECT_EQ(rig.change({F5}), std::vector<std::int32_t>{kF5});
}

TEST(HotkeyRegistry, KeepsTickingWhereQuietCannotBeTrusted) {
  struct Case {
    const char* name;
    bool source_reports, timer_pauses;
  };
  // Pausing needs both a source that reports its changes and a timer that can pause. Each case
  // takes one of the two away.
  for (const Case c :
       {Case{"polled source", false, true}, Case{"timer without pause", true, false}}) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.keys.reports = c.source_reports;
    rig.timer.can_pause = c.timer_pauses;
    register_table(rig.registry);
    // In the scenarios above a single quiet tick stopped the timer; here three must not.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rig.tick({}).empty());
    EXPECT_TRUE(rig.registry.ticking());
    EXPECT_EQ(rig.tick({F5}), std::vector<std::int32_t>{kF5});
  }
}

TEST(HotkeyRegistry, NoTimerNoWaking) {
  // Without the ticks no hotkey fires, and a change must not fire either.
  Rig rig;
  rig.keys.reports = true;
  // Set before the table is registered, because the first registration is what starts the timer.
  // The entries still get their ids.
  rig.timer.fail = true;
  register_table(rig.registry);
  EXPECT_TRUE(rig.change({F5}).empty());
}

// The scenarios above run with a sampler that reports only the codes it is
// told to watch, so they hold for a snapshot of just those codes; this is
// the list it is told.
TEST(HotkeyRegistry, TellsTheSamplerEveryCodeItReadsAscendingOnce) {
  Rig rig;
  EXPECT_TRUE(rig.keys.watched().empty()) << "told before any entry";
  rig.registry.register_hotkey(noop(), F6);
  // The modifiers are read for every entry, even one that uses none, since an extra one blocks the
  // press. The right Windows key is not read and so not listed.
  EXPECT_EQ(rig.keys.watched(), (std::vector<std::uint8_t>{Shift, Ctrl, Alt, LWin, F6}));
  rig.registry.register_hotkey(noop(), F5, vk::kModControl);
  rig.registry.register_hotkey(noop(), F7, vk::kModAlt, Q);
  rig.registry.register_hotkey(noop(), F8, vk::kModWin);
  rig.registry.register_hotkey(noop(), F6);  // a re-registration: no new code
  // In ascending order Q (81) falls between Alt (18) and the left Windows key (91).
  EXPECT_EQ(rig.keys.watched(),
            (std::vector<std::uint8_t>{Shift, Ctrl, Alt, Q, LWin, F5, F6, F7, F8}));
  EXPECT_EQ(rig.registry.watched_codes(), rig.keys.watched());
}

TEST(HotkeyRegistry, ActionGetsItsEntryIdOnItsOwnStart) {
  Rig rig;
  std::vector<std::int32_t> got;
  // Takes the first id, so the entry under test gets the second and a constant first id would be
  // noticed.
  rig.registry.register_hotkey(noop(), F6);
  const auto id = rig.registry.register_hotkey([&](std::int32_t i) { got.push_back(i); }, F5);
  rig.tick({F5});
  rig.threads.run_all();
  EXPECT_EQ(got, std::vector<std::int32_t>{id});
}

TEST(HotkeyRegistry, ReRegistrationReplacesHandlerKeepingIdAndLatch) {
  Rig rig;
  std::vector<std::string> ran;
  auto record = [&](std::string what) {
    // The label is copied into the handler; the list is shared, so the order of runs can be
    // compared.
    return [&ran, what](std::int32_t) { ran.push_back(what); };
  };
  const auto first = rig.registry.register_hotkey(record("old"), F5);
  rig.registry.register_hotkey(record("other"), F6);
  EXPECT_EQ(rig.tick({F5}).size(), 1u);  // latched now

  // Key, modifiers and second key together identify an entry, so this finds the first one. Only
  // its handler changes.
  EXPECT_EQ(rig.registry.register_hotkey(record("new"), F5, 0, 0, 99), first);
  EXPECT_EQ(rig.registry.entries().size(), 2u);
  EXPECT_TRUE(rig.tick({F5}).empty()) << "the latch survives re-registration";
  // An empty tick unlatches F5 so that the next one fires the new handler.
  rig.tick({});
  rig.tick({F5});
  // Only the last tick's start is left to run, as Rig::tick cleared the one made for the old
  // handler.
  rig.threads.run_all();
  EXPECT_EQ(ran, std::vector<std::string>{"new"});
  EXPECT_EQ(rig.timer.periods, std::vector<int>{10}) << "a re-registration's period is ignored";

  // A different modifier set or second key is a different entry.
  EXPECT_EQ(rig.registry.register_hotkey(noop(), F5, vk::kModShift), 1'000'003);
  // The ids go on from the two entries above, so replacing a handler used none up.
  EXPECT_EQ(rig.registry.register_hotkey(noop(), F5, 0, Q), 1'000'004);
}

TEST(HotkeyRegistry, OnlyTheFirstEntryStartsTheTimerAndDecidesThePeriod) {
  struct Case {
    int first_period, later_period, expected;
  };
  // A first period of 0 or below gives the default of 10, while 1 is kept as it is. The second
  // entry's period has no effect, not even 25 after a first of 0.
  for (const Case c : {Case{25, 0, 25}, Case{0, 25, 10}, Case{-5, 40, 10}, Case{1, 10, 1}}) {
    Rig rig;
    EXPECT_TRUE(rig.timer.periods.empty());
    rig.registry.register_hotkey(noop(), F5, 0, 0, c.first_period);
    rig.registry.register_hotkey(noop(), F6, 0, 0, c.later_period);
    EXPECT_EQ(rig.timer.periods, std::vector<int>{c.expected}) << c.first_period;
  }
}

TEST(HotkeyRegistry, RefusedKeysStoreNothingAndStartNoTimer) {
  Rig rig;
  // 0 is the refusal of the table's contract; codes no snapshot holds are
  // refused too rather than read out of bounds.
  for (auto [key, second] : {std::pair{0, 0}, {256, 0}, {-1, 0}, {F5, 256}, {F5, -3}}) {
    // A snapshot holds codes 0 to 255, so 256 is the first one past its end. As a second key 0 is
    // allowed and means none; as the key itself it is refused.
    EXPECT_EQ(rig.registry.register_hotkey(noop(), key, 0, second, 25), 0) << key << "/" << second;
  }
  EXPECT_TRUE(rig.registry.entries().empty());
  EXPECT_TRUE(rig.timer.periods.empty());
  // The refused calls used up no id: the first accepted one still gets the first.
  EXPECT_EQ(rig.registry.register_hotkey(noop(), F5, 0, 0, 25), HotkeyRegistry::kFirstId);
  EXPECT_EQ(rig.timer.periods, std::vector<int>{25});
}

TEST(HotkeyRegistry, FailuresToStartLoseNothingButThePress) {
  Rig rig;
  rig.timer.fail = true;
  EXPECT_EQ(rig.registry.register_hotkey(noop(), F5), HotkeyRegistry::kFirstId);
  rig.timer.fail = false;
  rig.registry.register_hotkey(noop(), F6);
  EXPECT_TRUE(rig.timer.periods.empty()) << "no second attempt at the timer";

  // A thread that cannot start spends the press; the next press retries.
  rig.threads.fail = true;
  rig.registry.poll_hotkeys();  // a tick by hand: the failed timer delivers none
  rig.keys.press(F5);
  rig.registry.poll_hotkeys();
  // Latched although no thread started. Otherwise the held key would be tried again on each tick.
  EXPECT_TRUE(rig.registry.entries()[0].latched);
  rig.threads.fail = false;
  // Threads can start again, but F5 has not been up since, so nothing fires yet.
  rig.registry.poll_hotkeys();
  EXPECT_TRUE(rig.threads.started.empty());
  // One poll has to see the key up before the new press counts.
  rig.keys.release(F5);
  rig.registry.poll_hotkeys();
  rig.keys.press(F5);
  rig.registry.poll_hotkeys();
  EXPECT_EQ(rig.threads.ids(), std::vector<std::int32_t>{HotkeyRegistry::kFirstId});
}

TEST(HotkeyRegistry, ClearReleasesEntriesAndLeavesTheTimerAlone) {
  Rig rig;
  rig.registry.register_hotkey(noop(), F5);
  rig.registry.clear();
  EXPECT_TRUE(rig.registry.entries().empty());
  // The timer still ticks after clear; with no entries the tick finds nothing to fire.
  EXPECT_TRUE(rig.tick({F5}).empty());
  // The first entry of an emptied table, yet its period of 30 is not used because the timer was
  // started before.
  rig.registry.register_hotkey(noop(), F6, 0, 0, 30);
  EXPECT_EQ(rig.timer.periods, std::vector<int>{10}) << "never a second timer";
}

TEST(HotkeyRegistry, HeldModifiersReadTheGenericCodes) {
  KeyStateSnapshot s{};
  EXPECT_EQ(held_modifiers(s), 0);
  // A sampler sets the generic code along with the sided one, so counting the sided codes is not
  // needed. The right Windows key is left out as well.
  s[vk::kLShift] = s[vk::kRControl] = s[vk::kRWin] = kKeyDownWord;  // sided only: not counted
  EXPECT_EQ(held_modifiers(s), 0);
  s[Alt] = s[Ctrl] = s[Shift] = s[LWin] = kKeyDownWord;
  EXPECT_EQ(held_modifiers(s), 15);
  s[Ctrl] = kKeyTappedWord;
  // A key tapped since the last sample but no longer down is not held. Control's bit is 2, so 15
  // drops to 13.
  EXPECT_EQ(held_modifiers(s), 13);
}

}  // namespace
}  // namespace sb
