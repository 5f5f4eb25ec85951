// The window's form as data: one row per control, in creation order.
//
// Rows of one parent are listed top of the drawing order first: the builder
// places each new control directly below the one created before it among the
// same parent's children, so the first row lies on top and 选择夹1, the last
// of the window's own children, beneath all of them. A row's parent is
// created before the row. Immutable; safe from any thread.
#pragma once

#include <string_view>
#include <vector>

#include "assets/asset_blob.h"

namespace sb {

enum class ControlKind {
  push_button,
  colour_button,
  label,  // opaque static text
  transparent_label,
  picture_box,
  shape_box,
  timer,
  slider,
  drop_down_list,
  tab_control,
};

// An RGB colour; `r < 0` means "left at its default".
struct Rgb {
  int r = -1, g = 0, b = 0;
  constexpr bool set() const { return r >= 0; }
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};
constexpr Rgb rgb(int r, int g, int b) { return Rgb{r, g, b}; }

// A font request. face == nullptr names no face (the system picks its default
// face); height is in logical units = pixels, negative as a font request
// gives it; height 0 means "no font of its own": the default GUI font.
struct FontSpec {
  const char* face = nullptr;
  int height = 0;
  bool bold = false;
};

// What the control's event is bound to (see FormHandlers).
enum class Binding {
  none,
  play_clip,                // clicked -> play_clip(row.clip)
  stop_playback,            // clicked
  toggle_window,            // clicked
  site_clicked,             // clicked
  site_clicked_with_sound,  // clicked: click sound first, then site_clicked
  chat_badge_pressed,       // left button pressed
  gallery_hover,            // mouse moved
  volume_changed,           // position changed by the user
  device_selected,          // item confirmed by the user (queued)
  slideshow_tick,           // periodic
};

enum ControlFlag : unsigned {
  kHidden = 1u << 0,  // never visible
  kHandCursor = 1u << 1,
  kWordWrap = 1u << 2,
  kTopAligned = 1u << 3,  // text from the top instead of centred vertically
};

struct ControlRow {
  ControlKind kind;
  const char* name;                              // control name, UTF-8; the widget's object name
  const char* parent = nullptr;                  // nullptr: the window itself
  int page = -1;                                 // page of 选择夹1, -1 when not on a page
  int left = 0, top = 0, width = 0, height = 0;  // in the parent's client area
  unsigned flags = 0;
  const char* text = "";  // UTF-8, exactly as shown
  FontSpec font{};
  Rgb text_colour{};                   // normal text colour
  Rgb background{};                    // fill / normal face colour
  Rgb pressed_text{}, pressed_fill{};  // colour buttons
  Rgb focused_text{}, focused_fill{};  // colour buttons
  Rgb outline{};                       // shape box outline colour
  int outline_width = 0;
  AssetBlob (*picture)() = nullptr;  // picture stored with the control
  Clip clip{};                       // sound buttons
  Binding binding = Binding::none;
};

struct TabPageRow {
  const char* header;  // exactly as shown, blanks included
  int header_width;    // pixels; the grey bars 标签3/5/6/7 fall between headers
};

// Every control of the window in creation order: the window's own children
// (选择夹1 last), then the pages' controls (the 90 sound buttons from the clip
// catalogue, then pages 3 and 4), then 外形框1's child.
const std::vector<ControlRow>& form_table();
// The five pages of 选择夹1, in order.
const std::vector<TabPageRow>& tab_pages();
// The row named `name`, or nullptr.
const ControlRow* form_row(std::string_view name);

// The paragraph of 标签2.
extern const char kStudioParagraph[];

constexpr const char* kWindowTitle = "YY主持 主播 直播 快手直播录段子必备音效软件";
constexpr const char* kTabControlName = "选择夹1";

}  // namespace sb
