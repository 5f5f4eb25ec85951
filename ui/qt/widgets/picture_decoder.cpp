#include "ui/qt/widgets/picture_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace sb {

PictureFormat sniff_picture_format(const unsigned char* data, std::size_t size) {
  if (data == nullptr) return PictureFormat::unknown;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return PictureFormat::jpeg;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return PictureFormat::png;
  if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    return PictureFormat::gif;
  }
  return PictureFormat::unknown;
}

namespace {

// libjpeg's default error exit prints and calls exit(): ours jumps back to
// the decode call instead, which then reports a null image.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_error_exit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpeg_silent(j_common_ptr) {}

// Only trivially destructible locals live in this frame, and `out` lives in
// the caller's: the longjmp skips no destructor.
bool jpeg_decode_into(const unsigned char* data, std::size_t size, int min_width, int min_height,
                      QImage& out) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof info);
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = jpeg_error_exit;
  error.mgr.output_message = jpeg_silent;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Greyscale and YCbCr both come out as RGB; CMYK cannot and fails here.
  info.out_color_space = JCS_RGB;
  if (min_width > 0 && min_height > 0) {
    // The smallest n/8 that still covers the wanted size, rounding as
    // libjpeg does (up).
    const auto covers = [&](unsigned n) {
      return (info.image_width * n + 7) / 8 >= static_cast<unsigned>(min_width) &&
             (info.image_height * n + 7) / 8 >= static_cast<unsigned>(min_height);
    };
    unsigned n = 1;
    while (n < 8 && !covers(n)) ++n;
    info.scale_num = n;
    info.scale_denom = 8;
  }
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
               QImage::Format_RGB888);
  if (out.isNull()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage decode_jpeg(const unsigned char* data, std::size_t size) {
  return decode_jpeg(data, size, QSize());
}

QImage decode_jpeg(const unsigned char* data, std::size_t size, QSize at_least) {
  if (sniff_picture_format(data, size) != PictureFormat::jpeg) return {};
  QImage image;
  if (!jpeg_decode_into(data, size, at_least.width(), at_least.height(), image)) return {};
  return image;
}

QImage decode_png(const unsigned char* data, std::size_t size) {
  if (sniff_picture_format(data, size) != PictureFormat::png) return {};
  // The simplified API keeps libpng's own longjmp inside the library and
  // reports failure by result.
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    png_image_free(&png);
    return {};
  }
  png.format = PNG_FORMAT_RGBA;
  QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_RGBA8888);
  if (image.isNull()) {
    png_image_free(&png);
    return {};
  }
  const auto stride = static_cast<png_int_32>(image.bytesPerLine());
  if (!png_image_finish_read(&png, nullptr, image.bits(), stride, nullptr)) {
    png_image_free(&png);
    return {};
  }
  return image;
}

}  // namespace sb
