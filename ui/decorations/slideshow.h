// The author page's slideshow: three picture boxes, each stepping through its
// own fixed ring of seven embedded pictures.
//
// The box's current picture is the only state: no position counter is kept,
// so a box holding a picture from outside its ring (or none) stays as it is.
// Thread rules: UI thread only, like the boxes themselves.
#pragma once

#include <array>
#include <string>

#include "assets/asset_blob.h"

namespace sb {

// The pictures of one box, in showing order; position 1 follows position 7.
using SlideRing = std::array<AssetBlob, 7>;

// The rings of 图片框4, 图片框5 and 图片框6 (slide4_1..7, slide5_1..7, slide6_1..7).
const SlideRing& slide_ring_4();
const SlideRing& slide_ring_5();
const SlideRing& slide_ring_6();

// One picture box as the slideshow sees it.
class PictureSlot {
 public:
  virtual ~PictureSlot() = default;
  // The bytes last given to the box; empty when it holds none.
  virtual std::string picture() const = 0;
  virtual void set_picture(AssetBlob picture) = 0;
};

// Same picture: equal lengths first, then equal bytes.
bool same_picture(const std::string& shown, AssetBlob ring_picture);

// Moves the box to the successor of the first ring position equal to its
// current picture; leaves it unchanged when no position is equal.
void advance_slide(PictureSlot& box, const SlideRing& ring);

}  // namespace sb
