/*
 * Checks the built-in key bindings by registering them in a real registry over fake keys, timer
 * and threads. register_bindings asks a lookup function for each control's click handler by name.
 * The first test then presses each key alone and compares the lookup order, the entries and the
 * clicks with one expected table. The second gives every control an empty handler.
 */
#include "hotkeys/bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_keyboard_sampler.h"
#include "tests/support/fake_thread_starter.h"
#include "tests/support/fake_timer_starter.h"
#include "hotkeys/virtual_keys.h"

namespace sb {
namespace {

TEST(HotkeyBindings, EightPlainFunctionKeysInOrderEachRunningItsButton) {
  FakeKeyboardSampler keys;
  FakeTimerStarter timer;
  FakeThreadStarter threads;
  HotkeyRegistry registry(keys, timer, threads);

  std::vector<std::string> looked_up;
  std::vector<std::string> clicked;
  // The name is copied into the handler, which runs later, when the fake threads are run.
  register_bindings(registry, [&](std::string_view name) -> std::function<void()> {
    looked_up.emplace_back(name);
    return [&clicked, n = std::string(name)] { clicked.push_back(n); };
  });

  struct Row {
    int key;
    const char* control;
  };
  const Row expected[] = {{121, "按钮91"}, {116, "按钮1"}, {117, "按钮2"},  {118, "按钮3"},
                          {119, "按钮4"},  {120, "按钮5"}, {114, "按钮12"}, {115, "超级按钮1"}};
  const auto& entries = registry.entries();
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].control);
    EXPECT_EQ(entries[i].id, 1'000'001 + static_cast<int>(i));
    EXPECT_EQ(entries[i].key_code, expected[i].key);
    EXPECT_EQ(entries[i].modifiers, 0);
    EXPECT_EQ(entries[i].second_key, 0);
    EXPECT_EQ(looked_up[i], expected[i].control);

    // Each key, pressed alone, runs exactly its own button's click handler.
    clicked.clear();
    // The second tick sees the key up, so the entry is unlatched before the next key's turn. The
    // handler itself runs only in run_all.
    keys.hold_only({static_cast<std::uint8_t>(expected[i].key)});
    timer.tick();
    keys.release_all();
    timer.tick();
    threads.run_all();
    EXPECT_EQ(clicked, std::vector<std::string>{expected[i].control});
  }
  // Eight registrations, yet a single timer start.
  EXPECT_EQ(timer.periods, std::vector<int>{10});

  // Function keys without a binding do nothing.
  for (int n : {1, 2, 11, 12}) {
    keys.hold_only({vk::f(n)});
    timer.tick();
  }
  EXPECT_TRUE(threads.started.empty());
}

TEST(HotkeyBindings, AControlWithoutHandlerMakesItsKeyDoNothing) {
  FakeKeyboardSampler keys;
  FakeTimerStarter timer;
  FakeThreadStarter threads;
  HotkeyRegistry registry(keys, timer, threads);
  register_bindings(registry, [](std::string_view) { return std::function<void()>(); });
  ASSERT_EQ(registry.entries().size(), 8u);
  keys.hold_only({vk::f(5)});
  timer.tick();
  // Calling an empty std::function throws std::bad_function_call, so the started action has to
  // cope with the missing handler itself.
  EXPECT_NO_THROW(threads.run_all());
}

}  // namespace
}  // namespace sb
