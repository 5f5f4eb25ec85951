#include "hotkeys/linux/x11_sampler.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
// Xlib's Status is a macro for int; below, Status is the board's (none of
// the calls here returns Xlib's).
#undef Status

#include <cstring>
#include <vector>

#include "hotkeys/linux/x11_keysym_map.h"

namespace sb {

Result<std::unique_ptr<X11Sampler>> X11Sampler::open(const char* display_name) {
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) {
    const char* name = display_name != nullptr ? display_name : XDisplayName(nullptr);
    const std::string shown = std::string("\"") + (name != nullptr ? name : "") + "\"";
    return Status::failure("connect to the X server", 0, "cannot open X display " + shown);
  }
  return std::unique_ptr<X11Sampler>(new X11Sampler(display));
}

X11Sampler::X11Sampler(_XDisplay* display) : display_(display) {
  // A server with XKB tells XKB-aware clients (Xlib is one) of a new keymap
  // only through XKB events, which have to be asked for.
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &opcode, &event_base, &error_base, &major, &minor)) {
    xkb_event_base_ = event_base;
    const unsigned mask = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, mask, mask);
  }
  select_key_events();
  read_keyboard_mapping();
}

X11Sampler::~X11Sampler() { XCloseDisplay(display_); }

void X11Sampler::select_key_events() {
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  if (!XQueryExtension(display_, "XInputExtension", &opcode, &event_base, &error_base)) return;
  // Before 2.1 the server withholds raw events while another client holds a
  // grab, and a missed release would leave a key down.
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(display_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1))
    return;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  if (XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1) != Success) return;
  xi_opcode_ = opcode;
}

void X11Sampler::read_keyboard_mapping() {
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display_, &min_code, &max_code);
  codes_.fill({});
  if (min_code < 0 || max_code > 255 || min_code > max_code) return;
  int per_code = 0;
  KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code),
                                     max_code - min_code + 1, &per_code);
  if (syms == nullptr) return;
  std::vector<std::uint32_t> one_code(static_cast<std::size_t>(per_code));
  for (int code = min_code; code <= max_code; ++code) {
    for (int i = 0; i < per_code; ++i)
      one_code[static_cast<std::size_t>(i)] =
          static_cast<std::uint32_t>(syms[(code - min_code) * per_code + i]);
    codes_[static_cast<std::size_t>(code)] = vk_codes_of_keycode(one_code);
  }
  XFree(syms);
}

bool X11Sampler::take_events(bool read_socket) {
  // Without XKB every client receives MappingNotify unasked. A query's round
  // trip has already read whatever came before its reply; otherwise the
  // socket is read without waiting.
  bool key_changed = false;
  bool keyboard_changed = false;
  while (XEventsQueued(display_, read_socket ? QueuedAfterReading : QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == GenericEvent && event.xcookie.extension == xi_opcode_) {
      key_changed = true;  // the query says which keys are down now
      if (event.xcookie.evtype == XI_RawKeyPress && XGetEventData(display_, &event.xcookie)) {
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        pressed_[static_cast<std::size_t>(raw->detail) & 0xFF] = true;
        XFreeEventData(display_, &event.xcookie);
      }
    } else if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      if (event.xmapping.request != MappingPointer) keyboard_changed = true;
    } else if (xkb_event_base_ >= 0 && event.type == xkb_event_base_) {
      XkbAnyEvent xkb;
      std::memcpy(&xkb, &event, sizeof xkb);
      const int kind = xkb.xkb_type;
      if (kind == XkbMapNotify || kind == XkbNewKeyboardNotify) keyboard_changed = true;
    }
  }
  if (keyboard_changed) read_keyboard_mapping();
  return key_changed || keyboard_changed;
}

int X11Sampler::watch_connection() {
  if (xi_opcode_ < 0) return -1;
  watched_ = true;
  return ConnectionNumber(display_);
}

bool X11Sampler::on_readable() {
  if (!take_events(true)) return false;
  stale_ = true;
  return true;
}

void X11Sampler::query() {
  char keys[32];
  XQueryKeymap(display_, keys);
  ticks_since_query_ = 0;
  // Events read along with the reply may have come after it: one more query
  // at the next tick settles them. With raw key events the socket is read as
  // well: data the reply's read took in would never wake a watcher.
  stale_ = take_events(xi_opcode_ >= 0) && xi_opcode_ >= 0;
  // A key pressed since the last query counts as down once, even if it is up
  // again already; the next sample asks again and sees it up.
  for (std::size_t code = 0; code < pressed_.size(); ++code) {
    if (!pressed_[code]) continue;
    pressed_[code] = false;
    if ((keys[code / 8] >> (code % 8) & 1) == 0) {
      keys[code / 8] = static_cast<char>(keys[code / 8] | (1 << (code % 8)));
      stale_ = true;
    }
  }
  last_.fill(0);
  for (std::size_t byte = 0; byte < 32; ++byte) {
    auto bits = static_cast<unsigned char>(keys[byte]);
    while (bits != 0) {
      const int bit = __builtin_ctz(bits);
      bits = static_cast<unsigned char>(bits & (bits - 1));
      const vk::Codes codes = codes_[byte * 8 + static_cast<std::size_t>(bit)];
      if (codes.generic != 0) last_[codes.generic] = kKeyDownWord;
      if (codes.sided != 0) last_[codes.sided] = kKeyDownWord;
    }
  }
}

void X11Sampler::sample(KeyStateSnapshot& out) {
  if (xi_opcode_ < 0) {
    query();
  } else {
    if (!watched_ && take_events(true)) stale_ = true;
    if (stale_ || ++ticks_since_query_ >= kRequeryTicks) query();
  }
  out = last_;
}

}  // namespace sb
