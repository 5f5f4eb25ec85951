#pragma once
// Records the action threads started, in order, without running them; the
// test runs them when it wants, on its own thread.

#include <cstdint>
#include <vector>

#include "hotkeys/thread_starter.h"

namespace sb {

class FakeThreadStarter final : public ThreadStarter {
 public:
  struct Start {
    HotkeyHandler handler;
    std::int32_t id;
  };

  bool start(HotkeyHandler handler, std::int32_t id) override {
    if (fail) return false;
    started.push_back(Start{std::move(handler), id});
    return true;
  }

  std::vector<std::int32_t> ids() const {
    std::vector<std::int32_t> out;
    for (const auto& s : started) out.push_back(s.id);
    return out;
  }
  // Runs every recorded start in order, then forgets them.
  void run_all() {
    auto pending = std::move(started);
    started.clear();
    for (auto& s : pending) s.handler(s.id);
  }

  bool fail = false;
  std::vector<Start> started;
};

}  // namespace sb
