/*
 * Checks that a blob pointer yields its eight-byte header and the payload behind it without
 * copying, and that catalogue rows tie buttons to grid cells and blobs.
 */
#include "assets/asset_blob.h"

#include <gtest/gtest.h>

#include <set>

#include "assets/clip_catalogue.h"
#include "assets/embedded_blobs.h"

namespace sb {
namespace {

TEST(AssetBlob, ReadsHeaderInPlace) {
  // Little-endian count and length, then the payload, at any alignment.
  alignas(4) static const unsigned char raw[] = {0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  // Starting at raw + 1 puts the count and length off their four-byte alignment; the payload then
  // begins at 1 + 8 = 9.
  AssetBlob blob(raw + 1);
  EXPECT_EQ(blob.dimension_count(), 1);
  EXPECT_EQ(blob.size(), 3u);
  EXPECT_EQ(blob.data(), raw + 9);
}

TEST(AssetBlob, EmbeddedBlobsLieBackToBack) {
  AssetBlob a = blob_clip_1();
  AssetBlob b = blob_clip_2();
  EXPECT_EQ(a.dimension_count(), 1);
  EXPECT_GT(a.size(), 0u);
  EXPECT_EQ(a.data() + a.size(), b.base());
}

TEST(ClipCatalogue, NinetyButtonsOnAFullGridEach) {
  auto rows = clip_catalogue();
  ASSERT_EQ(rows.size(), 90u);
  std::set<int> buttons;
  std::set<std::tuple<int, int, int>> cells;
  std::set<const unsigned char*> clips;
  for (const CatalogueRow& r : rows) {
    buttons.insert(r.button);
    cells.insert({r.page, r.row, r.col});
    clips.insert(r.clip.base());
  }
  // Ninety distinct whole numbers from 1 to 90 leave no gap and no duplicate.
  EXPECT_EQ(buttons.size(), 90u);
  EXPECT_EQ(*buttons.begin(), 1);
  EXPECT_EQ(*buttons.rbegin(), 90);
  EXPECT_EQ(cells.size(), 90u);
  // One fewer than the buttons, because 28 and 41 share a clip.
  EXPECT_EQ(clips.size(), 89u);
  EXPECT_EQ(catalogue_row_of_button(28)->clip, catalogue_row_of_button(41)->clip);
  EXPECT_EQ(catalogue_row_of_button(91), nullptr);
}

}  // namespace
}  // namespace sb
