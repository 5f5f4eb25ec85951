#pragma once
// KeyboardSampler on X11: XQueryKeymap on a connection of its own, X
// keycodes translated through the server's keyboard mapping, which is
// re-read whenever the server announces a change. Sees every key on an X11
// session; under XWayland only while one of its windows has the focus.
//
// A query is a round trip that wakes the UI thread twice per tick; almost
// every tick at rest would learn nothing new. Where the server has XInput 2.1
// or later, the sampler listens to raw key events instead of asking: a tick
// that finds no key event waiting hands back the last snapshot; a tick that
// finds one asks the server, so what a tick reports is still the server's own
// key state. A slow re-query now and then bounds how long a state could stay
// stale if an event were ever withheld. Looking for events costs a read of
// the socket per tick, unless the caller's event loop watches the socket
// (watch_connection) and says when it has data (on_readable).
// A key whose raw press came in since the last query shows down in the next
// sample even if it is up again by then, so a press shorter than the gap
// between two samples is still seen once.

#include <array>
#include <memory>
#include <string>

#include "hotkeys/keyboard_sampler.h"
#include "hotkeys/virtual_keys.h"
#include "platform/status.h"

struct _XDisplay;

namespace sb {

class X11Sampler final : public KeyboardSampler {
 public:
  // Connects to `display_name` (nullptr = $DISPLAY); a failure when the
  // display cannot be opened.
  static Result<std::unique_ptr<X11Sampler>> open(const char* display_name);
  ~X11Sampler() override;

  // The state as of the last key event the server has sent; a key changed
  // only microseconds ago may show at the next tick.
  void sample(KeyStateSnapshot& out) override;

  // The virtual-key codes an X keycode stands for now (for tests and tools).
  vk::Codes codes_of_keycode(unsigned keycode) const { return codes_[keycode & 0xFF]; }

  // Whether raw key events spare the ticks their round trip (for tests and
  // benchmarks).
  bool listens_to_key_events() const { return xi_opcode_ >= 0; }

  // Hands the watch for events to the caller: returns the connection's socket
  // and from then on a tick reads it only through on_readable(). -1 (nothing
  // to watch: every tick asks the server) leaves the ticks as they are.
  int watch_connection();
  // The watched socket has data. Same thread as sample(). True when a key or
  // the keyboard's mapping changed: the next sample asks the server.
  bool on_readable();
  // The next sample will ask the server: something came in that the last
  // one did not account for.
  bool stale() const { return stale_; }

  // Ticks between two queries when no key event came: 1 s at the 10 ms poll.
  static constexpr int kRequeryTicks = 100;

 private:
  explicit X11Sampler(_XDisplay* display);
  void select_key_events();
  void read_keyboard_mapping();
  // Takes the events the server has sent (reading the socket first when
  // `read_socket`); true when a key or the keyboard's mapping changed (the
  // mapping is re-read at once).
  bool take_events(bool read_socket);
  void query();

  _XDisplay* display_;
  int xkb_event_base_ = -1;
  int xi_opcode_ = -1;
  bool watched_ = false;
  bool stale_ = true;
  int ticks_since_query_ = 0;
  std::array<vk::Codes, 256> codes_{};
  KeyStateSnapshot last_{};
  std::array<bool, 256> pressed_{};  // X keycodes with a raw press since the last query
};

}  // namespace sb
