#pragma once
// ThreadStarter on detached std::threads.

#include "hotkeys/thread_starter.h"

namespace sb {

class DetachedThreadStarter final : public ThreadStarter {
 public:
  // The thread gets its own copy of `handler`, so replacing an entry's
  // handler later never affects an action already running.
  bool start(HotkeyHandler handler, std::int32_t id) override;
};

}  // namespace sb
