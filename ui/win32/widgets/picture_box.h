// PictureBox: a child window that fills its rectangle with its background
// colour and draws its picture stretched over the whole box (proportions
// not kept). JPEG, PNG and GIF; an animated GIF keeps playing its frames.
// Bytes that do not decode leave the background; nothing is reported.
//
// The box keeps the bytes it was given (embedded data, never copied) and a
// box-sized rendering, made when it is painted at a new size; a still
// picture's decoded pixels are not kept.
//
// Thread rules: UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <span>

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

  HWND hwnd_;
  COLORREF background_;
  std::span<const unsigned char> bytes_;
  std::unique_ptr<DecodedPicture> animation_;  // kept only while animating
  int frame_ = 0;
  HBITMAP rendering_ = nullptr;
  int rendered_width_ = 0, rendered_height_ = 0;
};

}  // namespace sb
