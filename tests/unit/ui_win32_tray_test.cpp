// The tray icon's pure parts on Win32: which notification becomes which tray
// event kind, which image of an icon file suits a size, and the icon made
// from the board's own icon file at the small-icon sizes of 100 % to 200 %.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "assets/embedded_blobs.h"
#include "ui/win32/shell/tray_icon_win32.h"

namespace sb {
namespace {

TEST(TrayEventKind, MouseMessagesMapToTheThreeKinds) {
  struct Case {
    UINT message;
    int kind;
  };
  // The downs, the second right press and the middle button give 0, so the left and right single
  // clicks count at their release and one click makes one event. WM_CONTEXTMENU shares kind 3 with
  // the right release.
  for (const Case c : {Case{WM_LBUTTONUP, 1}, Case{WM_LBUTTONDBLCLK, 2}, Case{WM_RBUTTONUP, 3},
                       Case{WM_CONTEXTMENU, 3}, Case{WM_LBUTTONDOWN, 0}, Case{WM_RBUTTONDOWN, 0},
                       Case{WM_RBUTTONDBLCLK, 0}, Case{WM_MBUTTONUP, 0}, Case{WM_MOUSEMOVE, 0},
                       Case{WM_MBUTTONDBLCLK, 0}}) {
    EXPECT_EQ(tray_event_kind(c.message), c.kind) << std::hex << c.message;
  }
}

// An icon directory with one entry per width (0 stands for 256), each image
// a byte of the file unless `bad` names one that points past the end.
std::vector<unsigned char> ico(std::vector<int> widths, int bad = -1, std::uint16_t type = 1) {
  // The six-byte header: a reserved word, the type (1 for icons) and the entry count, low byte
  // first. Just the low bytes are filled in, so type and count must stay below 256.
  std::vector<unsigned char> bytes{
      0, 0, static_cast<unsigned char>(type), 0, static_cast<unsigned char>(widths.size()), 0};
  // The first offset past the directory, where the shared image byte lands: two widths give 6 + 32
  // = 38.
  const auto end = static_cast<std::uint32_t>(6 + 16 * widths.size());
  for (size_t i = 0; i < widths.size(); ++i) {
    const auto w = static_cast<unsigned char>(widths[i]);
    // For one width `end` is 22 and the file has 23 bytes, so a bad entry points at 122.
    const std::uint32_t offset = static_cast<int>(i) == bad ? end + 100 : end;
    // Width, height, colour count, reserved, planes 1, 32 bits per pixel, image size 1, then the
    // offset in little-endian order. Its upper two bytes are fixed at 0, so offsets must fit in 16
    // bits.
    const unsigned char entry[16] = {w,
                                     w,
                                     0,
                                     0,
                                     1,
                                     0,
                                     32,
                                     0,
                                     1,
                                     0,
                                     0,
                                     0,
                                     static_cast<unsigned char>(offset),
                                     static_cast<unsigned char>(offset >> 8),
                                     0,
                                     0};
    bytes.insert(bytes.end(), entry, entry + 16);
  }
  bytes.push_back(0);  // the images' one byte
  return bytes;
}

TEST(IconImageForSize, TheSmallestAtLeastAsLargeElseTheLargest) {
  struct Case {
    std::vector<int> widths;
    int size, bad, chosen;
  };
  // In {48, 0, 32} the 0 counts as 256: size 100 takes index 1, while size 40 takes the 48 at
  // index 0. Of two equal widths the first wins. An entry with a bad offset is passed over, so
  // {16, 32} with entry 0 bad gives 1, and {16} alone gives -1.
  const Case cases[] = {
      {{64}, 16, -1, 0},         {{64}, 128, -1, 0},        {{16, 32, 64}, 16, -1, 0},
      {{16, 32, 64}, 24, -1, 1}, {{64, 32, 16}, 24, -1, 1}, {{16, 32, 64}, 96, -1, 2},
      {{48, 0, 32}, 100, -1, 1}, {{48, 0, 32}, 40, -1, 0},  {{16, 32}, 16, 0, 1},
      {{32, 32}, 20, -1, 0},     {{16, 24}, 8, -1, 0},      {{16}, 16, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(icon_image_for_size(ico(c.widths, c.bad), c.size), c.chosen)
        << c.widths.size() << " images, size " << c.size;
  }
  EXPECT_EQ(icon_image_for_size({}, 16), -1);
  EXPECT_EQ(icon_image_for_size(ico({16}, -1, 2), 16), -1) << "a cursor file";
  EXPECT_EQ(icon_image_for_size(ico({}), 16), -1) << "no image";
  auto cut = ico({16, 32});
  // The header still promises two entries, but the 30 bytes left hold one and a half.
  cut.resize(6 + 16 + 8);
  EXPECT_EQ(icon_image_for_size(cut, 16), -1) << "a directory cut short";
}

TEST(IconFromIcoBytes, TheBoardsIconAtEachSmallIconSizeAndNothingFromJunk) {
  const auto bytes = blob_tray_icon().bytes();
  for (int size : {16, 20, 24, 32}) {
    HICON icon = icon_from_ico_bytes(bytes, size);
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    EXPECT_EQ(colour.bmHeight, size);
    // GetIconInfo hands out copies of both bitmaps, which DestroyIcon does not free.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  const unsigned char junk[] = "this is no icon at all, just text";
  EXPECT_EQ(icon_from_ico_bytes(junk, 16), nullptr);
  // One entry needs 6 + 16 = 22 bytes, so 20 cannot hold even the first.
  EXPECT_EQ(icon_from_ico_bytes(bytes.first(20), 16), nullptr) << "cut inside the directory";
  EXPECT_EQ(icon_from_ico_bytes(bytes.first(1000), 16), nullptr) << "cut inside the image";
}

}  // namespace
}  // namespace sb
