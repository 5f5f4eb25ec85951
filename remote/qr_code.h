// QrCode: a text as a QR code's square of modules, for the dialog to draw
// (the pairing address with its secret). Byte mode, error correction level
// M, the smallest version that holds the text; no quiet zone (the drawer
// leaves four modules of margin around it). Made with libqrencode.
//
// Thread rules: plain values and a plain function (libqrencode keeps no
// shared state for this call).
#pragma once

#include <string_view>
#include <vector>

#include "platform/status.h"

namespace sb {

struct QrCode {
  int size = 0;            // modules per side; 0 when there is no code
  std::vector<bool> dark;  // size * size, row by row from the top left
  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// The code of `text` into *code, or why there is none (too long, out of memory).
Status make_qr_code(std::string_view text, QrCode* code);

}  // namespace sb
