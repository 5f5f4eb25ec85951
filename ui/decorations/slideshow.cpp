/*
 * Steps a box through its ring by content: the picture it holds is looked up and replaced by the
 * next one. Pictures within a ring must differ, since a repeated one would be found at its first
 * position and send the box back there.
 */
#include "ui/decorations/slideshow.h"

#include <cstring>

#include "assets/embedded_blobs.h"

namespace sb {

const SlideRing& slide_ring_4() {
  static const SlideRing ring{blob_slide4_1(), blob_slide4_2(), blob_slide4_3(), blob_slide4_4(),
                              blob_slide4_5(), blob_slide4_6(), blob_slide4_7()};
  return ring;
}

const SlideRing& slide_ring_5() {
  static const SlideRing ring{blob_slide5_1(), blob_slide5_2(), blob_slide5_3(), blob_slide5_4(),
                              blob_slide5_5(), blob_slide5_6(), blob_slide5_7()};
  return ring;
}

const SlideRing& slide_ring_6() {
  static const SlideRing ring{blob_slide6_1(), blob_slide6_2(), blob_slide6_3(), blob_slide6_4(),
                              blob_slide6_5(), blob_slide6_6(), blob_slide6_7()};
  return ring;
}

bool same_picture(const std::string& shown, AssetBlob ring_picture) {
  const auto n = static_cast<std::size_t>(shown.size());
  if (n != ring_picture.size()) return false;
  // An empty picture may have a null data pointer, which memcmp must not be given.
  return n == 0 || std::memcmp(shown.data(), ring_picture.data(), n) == 0;
}

void advance_slide(PictureSlot& box, const SlideRing& ring) {
  for (std::size_t n = 0; n < ring.size(); ++n) {
    // Read afresh for every position: the box's picture is the only state.
    if (same_picture(box.picture(), ring[n])) {
      // From the last position, (6 + 1) % 7 gives 0. Without the return, the next pass would match
      // the picture just set and run on to ring[0].
      box.set_picture(ring[(n + 1) % ring.size()]);
      return;
    }
  }
}

}  // namespace sb
