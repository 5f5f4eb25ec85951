/*
 * Turns a hover into property writes taken from one constant table: the hovered box gets its
 * zoomed rectangle, the rest their base one. No earlier hover is remembered, so repeating a call
 * writes the same values again.
 */
#include "ui/decorations/gallery.h"

#include <cstring>

namespace sb {

const std::array<GalleryEntry, kGalleryBoxes>& gallery_table() {
  // Each mask names exactly the properties in which the two rectangles differ, so it serves
  // zooming and restoring alike. 图片框11 goes from left 210, width 180 to left 150, width 280 at an
  // unchanged top of 32, hence no kTop.
  static constexpr std::array<GalleryEntry, kGalleryBoxes> table{{
      {"图片框7", {2, 32, 100, 100}, {2, 32, 130, 170}, kWidth | kHeight, true},
      {"图片框9", {2, 136, 100, 90}, {2, 74, 150, 150}, kTop | kWidth | kHeight, false},
      {"图片框10", {106, 32, 100, 100}, {106, 32, 220, 140}, kWidth | kHeight, true},
      {"图片框11", {210, 32, 180, 100}, {150, 32, 280, 120}, kLeft | kWidth | kHeight, true},
      {"图片框12", {106, 136, 230, 90}, {106, 100, 290, 130}, kTop | kWidth | kHeight, false},
  }};
  return table;
}

int gallery_index(const char* name) {
  const auto& table = gallery_table();
  for (int i = 0; i < kGalleryBoxes; ++i)
    if (std::strcmp(table[i].name, name) == 0) return i;
  return -1;
}

namespace {

void write_geometry(GalleryBox& box, std::uint8_t changes, const GalleryRect& r) {
  if (changes & kLeft) box.set_left(r.left);
  if (changes & kTop) box.set_top(r.top);
  if (changes & kWidth) box.set_width(r.width);
  if (changes & kHeight) box.set_height(r.height);
}

}  // namespace

void on_gallery_hover(const GalleryBoxes& boxes, int hovered) {
  // Also stops the -1 of a failed lookup. Past this point all five pointers must be set, because
  // the restore loop dereferences the others too.
  if (hovered < 0 || hovered >= kGalleryBoxes) return;
  const auto& table = gallery_table();
  const GalleryEntry& zoom = table[hovered];
  GalleryBox& box = *boxes[hovered];
  if (zoom.raise_first) box.raise_control();
  write_geometry(box, zoom.changes, zoom.zoomed);
  if (!zoom.raise_first) box.raise_control();

  for (int i = 0; i < kGalleryBoxes; ++i)
    if (i != hovered) write_geometry(*boxes[i], table[i].changes, table[i].base);
}

void on_window_hover(const GalleryBoxes& boxes) {
  const GalleryRect& base = gallery_table()[4].base;
  GalleryBox& box = *boxes[4];
  box.set_left(base.left);
  box.set_top(base.top);
  box.set_height(base.height);
  box.set_width(base.width);
}

}  // namespace sb
