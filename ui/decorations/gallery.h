// The gallery page's hover zoom: the box under the mouse grows and comes to
// the front, the other four go back to their base geometry.
//
// The gallery keeps no state: which box is zoomed follows from the boxes'
// geometry alone, and every mouse move repeats the full set of writes.
// Raising is never undone. Thread rules: UI thread only.
#pragma once

#include <array>
#include <cstdint>

namespace sb {

// One gallery box as the zoom sees it: single property writes, in the order
// the zoom makes them, and a raise that neither activates nor resizes.
class GalleryBox {
 public:
  virtual ~GalleryBox() = default;
  virtual void set_left(int v) = 0;
  virtual void set_top(int v) = 0;
  virtual void set_width(int v) = 0;
  virtual void set_height(int v) = 0;
  virtual void raise_control() = 0;
};

enum GalleryProperty : std::uint8_t { kLeft = 1, kTop = 2, kWidth = 4, kHeight = 8 };

struct GalleryRect {
  int left, top, width, height;
  friend bool operator==(const GalleryRect&, const GalleryRect&) = default;
};

struct GalleryEntry {
  const char* name;      // the box's control name
  GalleryRect base;      // the form's geometry
  GalleryRect zoomed;    // while it is the hovered box
  std::uint8_t changes;  // GalleryProperty bits the zoom writes
  bool raise_first;      // raise before the geometry writes, else after
};

constexpr int kGalleryBoxes = 5;

// The five boxes in restore order: 图片框7, 9, 10, 11, 12.
const std::array<GalleryEntry, kGalleryBoxes>& gallery_table();

// Index of a box in gallery_table() by control name; -1 when not a gallery box.
int gallery_index(const char* name);

// The boxes in gallery_table() order.
using GalleryBoxes = std::array<GalleryBox*, kGalleryBoxes>;

// Zooms and raises boxes[hovered], then restores the other four in table order.
void on_gallery_hover(const GalleryBoxes& boxes, int hovered);

// Restores 图片框12 only: left, top, height, width, in that order.
void on_window_hover(const GalleryBoxes& boxes);

}  // namespace sb
