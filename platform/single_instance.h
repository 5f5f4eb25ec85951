// One running board per desktop session.
//
// The first start takes the session's seat and keeps it for as long as it
// runs; the system drops it with the process, however the process ends, so a
// seat left by a dead process never blocks a start. A later start finds the
// seat taken and knocks: the holder is told to bring its window forward.
//
// Windows: a named mutex in the session's namespace (Local\...) and a
// message-only window of a class of ours, which a knock finds by its class
// and posts a registered message to. POSIX: an flock'ed file and a local
// (AF_UNIX) socket beside it, in $XDG_RUNTIME_DIR, else the config folder;
// the names carry the display, so that two desktops of one user each have
// their own board. A socket file left by a dead holder is replaced.
//
// Thread rules: take, listen and knock on the UI thread, before any window of
// the program exists (listen: once the process knows it is the first).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sb {

// The seat while this process holds it. Destroying it gives the seat up.
class InstanceSeat {
 public:
  virtual ~InstanceSeat() = default;
  // Starts taking knocks; `knocked` runs once per knock. POSIX: on a thread
  // of the seat's own; Windows: on this thread, through its message loop.
  // Call at most once.
  virtual void listen(std::function<void()> knocked) = 0;
};

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // The seat, or nullptr when another process holds it.
  virtual std::unique_ptr<InstanceSeat> take_seat() = 0;
  // Tells the holder to come forward. Waits up to `patience` for a holder
  // that has not started listening yet; false when none answered.
  virtual bool knock(std::chrono::milliseconds patience) = 0;
};

// This platform's seat for `name` (a file and class name, no separators).
// POSIX: `folder` overrides the runtime folder (tests); empty: the default.
std::unique_ptr<SingleInstance> platform_single_instance(const std::string& name,
                                                         const std::string& folder = {});

}  // namespace sb
