// Gallery hover zoom: geometry after each hover, write and raise order, and
// the window's handler restoring 图片框12 only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/decorations/gallery.h"

namespace sb {
namespace {

// Five fake boxes that share one log and one drawing order. Each box points back to its Gallery
// and ptrs points at the boxes, so a Gallery must not be copied or moved.
struct Gallery {
  struct Box : GalleryBox {
    Gallery* g;
    std::string name;
    GalleryRect r;
    // The comma joins two steps: the value is stored, then the write is logged. A setter called
    // with an unchanged value is therefore still logged.
    void set_left(int v) override { r.left = v, log("left", v); }
    void set_top(int v) override { r.top = v, log("top", v); }
    void set_width(int v) override { r.width = v, log("width", v); }
    void set_height(int v) override { r.height = v, log("height", v); }
    void raise_control() override {
      g->log.push_back(name + " raise");
      // The name is taken out and put back in front, so the others keep their relative order and
      // the front is the topmost box.
      std::erase(g->z, name);
      g->z.insert(g->z.begin(), name);
    }
    void log(const char* what, int v) {
      g->log.push_back(name + " " + what + " " + std::to_string(v));
    }
  };

  Gallery() {
    // The form's drawing order on the page, topmost first.
    z = {"12", "11", "10", "9", "7"};
    // These follow the index order of gallery_table(), which differs from the drawing order above.
    const char* names[] = {"7", "9", "10", "11", "12"};
    for (int i = 0; i < kGalleryBoxes; ++i) {
      box[i].g = this;
      box[i].name = names[i];
      box[i].r = gallery_table()[i].base;
      ptrs[i] = &box[i];
    }
  }
  // Assigns the rectangles directly, past the setters, so the log stays empty for the hover under
  // test.
  void zoom_all() {
    for (int i = 0; i < kGalleryBoxes; ++i) box[i].r = gallery_table()[i].zoomed;
  }
  GalleryRect rect(const char* name) const {
    // Works for the five known names alone: gallery_index gives -1 for others, which must not be
    // used as an index.
    return box[gallery_index(("图片框" + std::string(name)).c_str())].r;
  }

  Box box[kGalleryBoxes];
  GalleryBoxes ptrs{};
  std::vector<std::string> log;
  std::vector<std::string> z;
};

// Base and zoomed rectangles (left, top, width, height) as laid out on the page.
const GalleryRect kBase[] = {{2, 32, 100, 100},
                             {2, 136, 100, 90},
                             {106, 32, 100, 100},
                             {210, 32, 180, 100},
                             {106, 136, 230, 90}};
// Written out instead of read from gallery_table(), so a wrong table entry shows. Some boxes move
// as well as grow: 9 goes from top 136 to 74, and 11 from left 210 to 150.
const GalleryRect kZoomed[] = {{2, 32, 130, 170},
                               {2, 74, 150, 150},
                               {106, 32, 220, 140},
                               {150, 32, 280, 120},
                               {106, 100, 290, 130}};
const char* kNames[] = {"7", "9", "10", "11", "12"};

TEST(GalleryHover, HoveredBoxZoomsAndEveryOtherReturnsToBase) {
  for (int h = 0; h < kGalleryBoxes; ++h) {
    SCOPED_TRACE(kNames[h]);
    Gallery g;
    g.zoom_all();  // the worst start: every neighbour left zoomed
    on_gallery_hover(g.ptrs, h);
    on_gallery_hover(g.ptrs, h);  // moving again inside the box changes nothing
    for (int i = 0; i < kGalleryBoxes; ++i)
      EXPECT_EQ(g.rect(kNames[i]), i == h ? kZoomed[i] : kBase[i]) << "box " << kNames[i];
  }
}

// The hovered box is written first, then the others in index order. Coordinates that are equal in
// both states are not written: 9 gets no left, since it is 2 either way.
TEST(GalleryHover, RaiseOrderAndRestoreOrder) {
  struct Case {
    int hovered;
    std::vector<std::string> log;
  } cases[] = {
      {3,
       {"11 raise", "11 left 150", "11 width 280", "11 height 120",  //
        "7 width 100", "7 height 100", "9 top 136", "9 width 100", "9 height 90", "10 width 100",
        "10 height 100", "12 top 136", "12 width 230", "12 height 90"}},
      {4,
       {"12 top 100", "12 width 290", "12 height 130", "12 raise",  //
        "7 width 100", "7 height 100", "9 top 136", "9 width 100", "9 height 90", "10 width 100",
        "10 height 100", "11 left 210", "11 width 180", "11 height 100"}},
  };
  for (const auto& c : cases) {
    Gallery g;
    on_gallery_hover(g.ptrs, c.hovered);
    EXPECT_EQ(g.log, c.log);
  }
  // Only the hovered box is ever raised: 7 and 10 raise first, 9 last.
  for (auto [h, first] : {std::pair{0, true}, {2, true}, {1, false}}) {
    Gallery g;
    on_gallery_hover(g.ptrs, h);
    const std::string raise = std::string(kNames[h]) + " raise";
    EXPECT_EQ(std::count(g.log.begin(), g.log.end(), raise), 1);
    // Box 9 writes top, width and height before it is raised, so its raise is the fourth entry,
    // index 3.
    EXPECT_EQ(first ? g.log.front() : g.log[3], raise) << kNames[h];
  }
}

// From 12, 11, 10, 9, 7 the first hover gives 11, 12, 10, 9, 7 and the second 9, 11, 12, 10, 7.
// The window's handler resets the size of 12 but leaves that order alone.
TEST(GalleryHover, LastHoveredBoxIsDrawnOnTopAndRaisesAreNeverUndone) {
  Gallery g;
  on_gallery_hover(g.ptrs, 3);  // 11
  on_gallery_hover(g.ptrs, 1);  // 9
  on_window_hover(g.ptrs);
  EXPECT_EQ(g.z, (std::vector<std::string>{"9", "11", "12", "10", "7"}));
}

// This handler also writes left, and height before width, unlike the restore of 12 during a hover.
// The other four boxes must stay zoomed.
TEST(WindowHover, RestoresOnly12InItsOwnOrder) {
  Gallery g;
  g.zoom_all();
  on_window_hover(g.ptrs);
  EXPECT_EQ(g.log, (std::vector<std::string>{"12 left 106", "12 top 136", "12 height 90",
                                             "12 width 230"}));
  for (int i = 0; i < kGalleryBoxes; ++i)
    EXPECT_EQ(g.rect(kNames[i]), i == 4 ? kBase[i] : kZoomed[i]) << "box " << kNames[i];
}

TEST(GalleryIndex, KnowsOnlyTheFiveBoxes) {
  EXPECT_EQ(gallery_index("图片框7"), 0);
  EXPECT_EQ(gallery_index("图片框12"), 4);
  EXPECT_EQ(gallery_index("图片框8"), -1);
}

}  // namespace
}  // namespace sb
