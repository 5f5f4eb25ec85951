// Pictures from bytes in memory through GDI+, which Windows carries: JPEG,
// PNG and GIF (with the frames and delays of an animated one) in one API,
// no third-party decoder built for Windows, and GDI+ bound at run time from
// the system folder.
//
// Thread rules: a DecodedPicture is used on one thread at a time.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <memory>
#include <span>

namespace sb {

class DecodedPicture {
 public:
  // nullptr when the bytes hold no picture GDI+ can read.
  static std::unique_ptr<DecodedPicture> decode(std::span<const unsigned char> bytes);
  ~DecodedPicture();
  DecodedPicture(const DecodedPicture&) = delete;
  DecodedPicture& operator=(const DecodedPicture&) = delete;

  int width() const;
  int height() const;
  int frame_count() const { return frames_; }
  // How long frame `index` stays (animated pictures; 100 ms when unknown).
  std::chrono::milliseconds frame_delay(int index) const;
  void select_frame(int index);
  // Draws the current frame stretched over 0,0 .. width x height of `dc`.
  void draw_stretched(HDC dc, int width, int height) const;

 private:
  struct Impl;
  explicit DecodedPicture(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d_;
  int frames_ = 1;
};

}  // namespace sb
