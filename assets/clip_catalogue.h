// ClipCatalogue: the fixed table of the 90 sound buttons.
//
// One row per button, in page order and then grid order (left to right, top
// to bottom). Immutable for the whole process; safe from any thread.
#pragma once

#include <span>

#include "assets/asset_blob.h"

namespace sb {

struct CatalogueRow {
  int page;           // tab page 0..2
  int row;            // grid row 1..6
  int col;            // grid column 1..5
  int button;         // N of the control 按钮N
  const char* label;  // caption, UTF-8 (a bound key's name ends it: hotkeys/bindings.h)
  Clip clip;          // the sound it plays
};

// Grid geometry in the page area of the tab control.
constexpr int kGridLeft0 = 6, kGridStepX = 78, kGridStepY = 32;
constexpr int kButtonWidth = 72, kButtonHeight = 32;
constexpr int grid_left(int col) { return kGridLeft0 + kGridStepX * (col - 1); }
constexpr int grid_top(int row) { return kGridStepY * row; }

std::span<const CatalogueRow> clip_catalogue();
// The row of 按钮N, or nullptr when N is not a sound button.
const CatalogueRow* catalogue_row_of_button(int button);

}  // namespace sb
