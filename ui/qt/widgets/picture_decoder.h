// Decoding of the picture boxes' still pictures from memory, with libjpeg and
// libpng called directly. Neither decoder may end the process or jump out of
// its caller: every library error comes back as a null image.
// Pure functions; safe from any thread.
#pragma once

#include <QImage>
#include <cstddef>

namespace sb {

enum class PictureFormat { unknown, jpeg, png, gif };

// Format by the leading signature bytes.
PictureFormat sniff_picture_format(const unsigned char* data, std::size_t size);

// An RGB888 image, or a null image when the bytes are no decodable JPEG.
QImage decode_jpeg(const unsigned char* data, std::size_t size);
// The same, but libjpeg may shrink the picture by n/8 while decoding, as far
// as it stays at least `at_least` in both directions (never enlarged): far
// cheaper than decoding whole and scaling down afterwards.
QImage decode_jpeg(const unsigned char* data, std::size_t size, QSize at_least);
// An RGBA8888 image, or a null image when the bytes are no decodable PNG.
QImage decode_png(const unsigned char* data, std::size_t size);

}  // namespace sb
