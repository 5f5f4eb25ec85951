/*
 * Decodes pictures from a memory stream through GDI+ and draws them scaled. decode starts GDI+ on
 * first use, opens the image, counts its frames along the time dimension and reads their delays.
 * For an animation the caller calls select_frame before draw_stretched, because the active frame
 * is state held by the image. Impl keeps the stream beside the image so that both live equally
 * long.
 */
#include "ui/win32/widgets/picture_decoder.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace sb {
namespace {

// GDI+ is started once for the process and never shut down: pictures may be
// drawn until the process ends.
bool gdiplus_ready() {
  // A failed start is remembered as well, and decode then returns nullptr on every call.
  static const bool ready = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return ready;
}

}  // namespace

struct DecodedPicture::Impl {
  IStream* stream = nullptr;  // GDI+ may read from it while the image lives
  std::unique_ptr<Gdiplus::Image> image;
  std::vector<std::chrono::milliseconds> delays;
  // The image must go before its stream. Members are destroyed only after this body, so without
  // the explicit reset the stream would be released first.
  ~Impl() {
    image.reset();
    if (stream != nullptr) stream->Release();
  }
};

DecodedPicture::DecodedPicture(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
DecodedPicture::~DecodedPicture() = default;

std::unique_ptr<DecodedPicture> DecodedPicture::decode(std::span<const unsigned char> bytes) {
  // The upper bound keeps the size within what the cast to UINT below can hold.
  if (bytes.empty() || bytes.size() > 0x7fffffff || !gdiplus_ready()) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (impl->stream == nullptr) return nullptr;
  impl->image.reset(Gdiplus::Image::FromStream(impl->stream, FALSE));
  // FromStream can return an object that carries an error status, so the pointer alone does not
  // prove success.
  if (!impl->image || impl->image->GetLastStatus() != Gdiplus::Ok || impl->image->GetWidth() == 0 ||
      impl->image->GetHeight() == 0) {
    return nullptr;
  }
  int frames = 1;
  GUID time_dimension = Gdiplus::FrameDimensionTime;
  const UINT count = impl->image->GetFrameCount(&time_dimension);
  if (count > 1) {
    frames = static_cast<int>(count);
    // Each frame starts with 100 ms, so a missing or short delay table still leaves a delay for
    // every frame.
    impl->delays.assign(count, std::chrono::milliseconds(100));
    const UINT size = impl->image->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size >= sizeof(Gdiplus::PropertyItem)) {
      // GDI+ writes the PropertyItem header and the data its value pointer refers to into one
      // block, so the buffer takes the size it reported, not that of the struct.
      std::vector<unsigned char> buffer(size);
      auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
      if (impl->image->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
        const auto* centiseconds = static_cast<const LONG*>(item->value);
        // With 5 frames and 12 bytes of delays, n is 3 and the last two frames keep their 100 ms.
        const size_t n = std::min<size_t>(count, item->length / sizeof(LONG));
        for (size_t i = 0; i < n; ++i) {
          // Browsers treat a delay under 2 cs as 10 cs; so do we.
          const LONG cs = centiseconds[i] < 2 ? 10 : centiseconds[i];
          // A stored 7 becomes 70 ms; 0 and 1 become 100 ms.
          impl->delays[i] = std::chrono::milliseconds(cs * 10);
        }
      }
    }
  }
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<DecodedPicture> picture(new DecodedPicture(std::move(impl)));
  picture->frames_ = frames;
  return picture;
}

int DecodedPicture::width() const { return static_cast<int>(d_->image->GetWidth()); }
int DecodedPicture::height() const { return static_cast<int>(d_->image->GetHeight()); }

std::chrono::milliseconds DecodedPicture::frame_delay(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= d_->delays.size())
    return std::chrono::milliseconds(100);
  return d_->delays[static_cast<size_t>(index)];
}

void DecodedPicture::select_frame(int index) {
  if (frames_ <= 1) return;
  GUID time_dimension = Gdiplus::FrameDimensionTime;
  // The index wraps round: with 4 frames, index 5 selects frame 1.
  d_->image->SelectActiveFrame(&time_dimension, static_cast<UINT>(index % frames_));
}

void DecodedPicture::draw_stretched(HDC dc, int width, int height) const {
  Gdiplus::Graphics graphics(dc);
  graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  // Samples at pixel centres, so the stretched picture is not shifted by half a pixel towards the
  // top left.
  graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  // Mirrored edges keep the border pixels from blending with transparency.
  Gdiplus::ImageAttributes attributes;
  attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics.DrawImage(d_->image.get(), Gdiplus::Rect(0, 0, width, height), 0, 0,
                     static_cast<INT>(d_->image->GetWidth()),
                     static_cast<INT>(d_->image->GetHeight()), Gdiplus::UnitPixel, &attributes);
}

}  // namespace sb
