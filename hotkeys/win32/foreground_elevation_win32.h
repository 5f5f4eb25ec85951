#pragma once
// Whether the hotkeys reach the window in front. Windows hides the keyboard
// from a program while a window of a higher integrity level has the
// foreground (a program run as administrator, as many games and launchers
// are, in front of a board that is not): GetAsyncKeyState then says every
// key is up, and the hotkeys are dead with no sign. The board cannot lift
// that; it tells the host once per session that the keys do not reach
// programs run as administrator, and that running the board as administrator
// makes them work there.
//
// The window in front is out of reach when its process, or that process's
// token, may not be opened for query (what an elevated process gives one
// that is not), or when its token's integrity level is above ours. Nothing
// in front, our own window, a process that just ended: in reach.
//
// Thread rules: ElevatedForegroundNotice belongs to one thread (the UI
// thread, asked on each change of the foreground or each rest of the tick);
// the system probe may be asked from any thread.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>

namespace sb {

// What the system says of the window in front.
struct ForegroundFacts {
  bool window = false;  // a window has the foreground
  bool ours = false;    // it is of this process
  bool denied = false;  // its process or token may not be opened for query
  DWORD integrity = 0;  // its token's integrity level (SECURITY_MANDATORY_*_RID), 0: unread
};

class ForegroundProbe {
 public:
  virtual ~ForegroundProbe() = default;
  virtual ForegroundFacts foreground() = 0;
  // This process's integrity level; 0 when it cannot be read.
  virtual DWORD own_integrity() = 0;
};

// The system's: GetForegroundWindow, OpenProcess for limited query,
// the token's TokenIntegrityLevel.
std::unique_ptr<ForegroundProbe> system_foreground_probe();

// The decision: the keys do not reach the window in front.
bool keys_out_of_reach(const ForegroundFacts& facts, DWORD own_integrity);

// Says when to tell the host: once per session, the first time the window in
// front is out of reach.
class ElevatedForegroundNotice {
 public:
  explicit ElevatedForegroundNotice(ForegroundProbe& probe) : probe_(probe) {}

  // Looks at the window in front now. True exactly once in the notice's
  // life: the first time that window is out of reach (the caller then
  // tells); false before and ever after.
  bool check();
  bool told() const { return told_; }

 private:
  ForegroundProbe& probe_;
  DWORD own_ = 0;
  bool own_read_ = false;
  bool told_ = false;
};

}  // namespace sb
