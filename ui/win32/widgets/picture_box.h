// PictureBox: a child window that fills its rectangle with its background
// colour and draws its picture stretched over the whole box (proportions
// not kept). JPEG, PNG and GIF; an animated GIF keeps playing its frames
// while the box can be seen: its frame clock stops while the window is
// hidden or minimised (nobody sees the frames, and under Wine every frame
// costs the server requests of a paint) and goes on from the same frame
// when it is shown again. Bytes that do not decode leave the background;
// nothing is reported.
//
// The box keeps the bytes it was given (embedded data, never copied) and
// box-sized renderings, made when it is painted at a new size: one for a
// still picture (whose decoded pixels are not kept), one per frame for an
// animated one, so that a frame step only repaints.
//
// Thread rules: UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <span>
#include <vector>

namespace sb {

class DecodedPicture;

class PictureBox {
 public:
  // The window class all picture boxes use; registered on first call.
  static const wchar_t* window_class();

  PictureBox(HWND hwnd, COLORREF background);
  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Shows the picture in `bytes`, which must outlive the box.
  void set_picture(std::span<const unsigned char> bytes);
  // The bytes last given to set_picture (empty when none).
  std::span<const unsigned char> picture() const { return bytes_; }
  bool animating() const;
  // True while the frame clock of an animated picture runs.
  bool frame_clock_running() const { return clock_running_; }
  // The window was shown, hidden, minimised or restored: the frame clock
  // runs only while the box is on screen.
  void on_screen_changed();

  // Geometry in the parent's client coordinates at 96 dpi (the window lays
  // it out at its own); single property writes.
  RECT rect_in_parent() const;
  void set_rect_in_parent(const RECT& rect);
  // Top of the drawing order among its siblings, without activating.
  void raise();

  // Paints the box into `dc` (its own client coordinates).
  void paint(HDC dc);
  // The next frame of an animated picture is due.
  void next_frame();

 private:
  void drop_rendering();
  void render(int width, int height);
  bool on_screen() const;
  void start_clock();
  void stop_clock();

  HWND hwnd_;
  COLORREF background_;
  std::span<const unsigned char> bytes_;
  std::unique_ptr<DecodedPicture> animation_;  // kept only while animating
  int frame_ = 0;
  bool clock_running_ = false;
  // One per frame (one for a still picture), at rendered_width_ x height_.
  std::vector<HBITMAP> renderings_;
  int rendered_width_ = 0, rendered_height_ = 0;
};

}  // namespace sb
