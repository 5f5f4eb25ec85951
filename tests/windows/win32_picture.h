// A window's client area as drawn (WM_PRINTCLIENT into a 32-bit bitmap),
// for the Win32 tests that look at pixels.
#pragma once

#include <windows.h>

#include <vector>

namespace sb {

// The control's client area drawn into a 32-bit bitmap, as 0xRRGGBB values.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // RGB() values
  COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  int count(COLORREF colour) const {
    int n = 0;
    for (COLORREF p : pixels) n += p == colour;
    return n;
  }
  // How many rows, first to last, hold ink of a caption in `text` on
  // `face` inside an inset of `inset` pixels: a pixel nearer the text
  // colour than the face colour (glyph edges are blended).
  int ink_rows(COLORREF text, COLORREF face, int inset) const {
    const auto distance = [](COLORREF a, COLORREF b) {
      const int r = GetRValue(a) - GetRValue(b), g = GetGValue(a) - GetGValue(b),
                bl = GetBValue(a) - GetBValue(b);
      return r * r + g * g + bl * bl;
    };
    int first = -1, last = -1;
    for (int y = inset; y < height - inset; ++y) {
      for (int x = inset; x < width - inset; ++x) {
        if (distance(at(x, y), text) < distance(at(x, y), face)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
      }
    }
    return first < 0 ? 0 : last - first + 1;
  }
};

inline Picture draw(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  Picture picture;
  picture.width = client.right;
  picture.height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const auto* bgra = static_cast<const unsigned char*>(bits);
  for (int i = 0; i < picture.width * picture.height; ++i) {
    const unsigned char* p = bgra + 4 * i;
    picture.pixels.push_back(RGB(p[2], p[1], p[0]));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return picture;
}

}  // namespace sb
