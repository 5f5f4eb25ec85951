#pragma once
// The action-thread seam: runs a hotkey's action on a new, untracked thread.

#include <cstdint>
#include <functional>

namespace sb {

// An action: called with the id of the entry that fired; the result is unused.
using HotkeyHandler = std::function<void(std::int32_t id)>;

class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;
  // Starts `handler(id)` on a thread of its own and returns at once, keeping
  // nothing of the thread. Returns false when no thread could be started
  // (the press is then lost). Called on the UI thread.
  virtual bool start(HotkeyHandler handler, std::int32_t id) = 0;
};

}  // namespace sb
