#include "hotkeys/linux/x11_sampler.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

#include "hotkeys/linux/x11_keysym_map.h"

namespace sb {

std::unique_ptr<X11Sampler> X11Sampler::open(const char* display_name, std::string& why) {
  Display* display = XOpenDisplay(display_name);
  if (display == nullptr) {
    const char* name = display_name != nullptr ? display_name : XDisplayName(nullptr);
    why = std::string("cannot open X display \"") + (name != nullptr ? name : "") + "\"";
    return nullptr;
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
  read_keyboard_mapping();
}

X11Sampler::~X11Sampler() { XCloseDisplay(display_); }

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

void X11Sampler::apply_mapping_changes() {
  // Without XKB every client receives MappingNotify unasked. The keymap
  // query's round trip has already read whatever the server sent, so looking
  // at the queue costs no system call.
  bool keyboard_changed = false;
  while (XEventsQueued(display_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MappingNotify) {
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
}

void X11Sampler::sample(KeyStateSnapshot& out) {
  char keys[32];
  XQueryKeymap(display_, keys);
  apply_mapping_changes();
  out.fill(0);
  for (std::size_t byte = 0; byte < 32; ++byte) {
    auto bits = static_cast<unsigned char>(keys[byte]);
    while (bits != 0) {
      const int bit = __builtin_ctz(bits);
      bits = static_cast<unsigned char>(bits & (bits - 1));
      const vk::Codes codes = codes_[byte * 8 + static_cast<std::size_t>(bit)];
      if (codes.generic != 0) out[codes.generic] = kKeyDownWord;
      if (codes.sided != 0) out[codes.sided] = kKeyDownWord;
    }
  }
}

}  // namespace sb
