// FormHandlers: the window's event bindings, given to MainWindow when it is
// built. Every member may be empty; an empty handler makes the event do
// nothing. All are called on the UI thread, from the window's event loop.
#pragma once

#include <functional>
#include <optional>

#include "assets/asset_blob.h"

namespace sb {

class PictureBox;
struct ControlRow;

struct FormHandlers {
  // A sound button 按钮1..按钮90 was clicked; the argument is that button's clip.
  std::function<void(Clip)> play_clip;
  // 超级按钮1 was clicked.
  std::function<void()> stop_playback;
  // The user moved 滑块条1 (any step, each step of a drag); the argument is the
  // new position, which the slider already reports. Not called when the
  // program sets the position.
  std::function<void(int position)> volume_changed;
  // The user confirmed an item of 组合框1; the argument is that item's value
  // (none with no item current). Delivered through the event queue, after
  // the list has closed. Not called when the program sets the current item.
  std::function<void(std::optional<int> value)> device_selected;
  // 按钮91 was clicked (the button is never visible; the click comes from code).
  std::function<void()> toggle_window;
  // 超级按钮2 or 超级按钮3 was clicked. For 超级按钮2 the window has already
  // started its click sound.
  std::function<void()> site_clicked;
  // Left button pressed on 图片框8 or on 透明标签5 lying over it.
  std::function<void()> chat_badge_pressed;
  // The pointer moved over one of the gallery boxes 图片框7, 9, 10, 11, 12.
  std::function<void(PictureBox* box)> gallery_hover;
  // The pointer moved over the window's own surface, outside every control.
  std::function<void()> window_hover;
  // 时钟1 fired (only while its period is above 0).
  std::function<void()> slideshow_tick;
  // The user asked to close the window. The window closes after it returns.
  std::function<void()> close_query;
  // The user chose "手机遥控…" in the menu a right-click on a free spot of
  // the window opens. Empty: no such menu (a right-click does nothing).
  std::function<void()> open_remote;
};

// What a click on `row` runs with `handlers`, for the rows a click plays,
// stops or toggles (Binding::play_clip with the row's clip, stop_playback,
// toggle_window); empty for any other row or an empty handler. A hotkey
// bound to the row runs this on its action thread: these three handlers
// must be safe there.
std::function<void()> click_of(const ControlRow& row, const FormHandlers& handlers);

}  // namespace sb
