#include "ui/win32/widgets/picture_decoder.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win32/system_library.h"

namespace sb {
namespace {

// GDI+'s flat functions, bound at run time from the system folder
// (gdiplus.dll is no KnownDLL: imported, it would be looked for beside the
// program first). Handles are opaque pointers.
struct GdiPlus {
  using Status = int;  // Gdiplus::Status, Ok = 0
  Status(WINAPI* startup)(ULONG_PTR*, const Gdiplus::GdiplusStartupInput*, void*) = nullptr;
  Status(WINAPI* load_from_stream)(IStream*, void** image) = nullptr;
  Status(WINAPI* width)(void* image, UINT*) = nullptr;
  Status(WINAPI* height)(void* image, UINT*) = nullptr;
  Status(WINAPI* frame_count)(void* image, const GUID*, UINT*) = nullptr;
  Status(WINAPI* property_size)(void* image, PROPID, UINT*) = nullptr;
  Status(WINAPI* property)(void* image, PROPID, UINT, Gdiplus::PropertyItem*) = nullptr;
  Status(WINAPI* select_frame)(void* image, const GUID*, UINT) = nullptr;
  Status(WINAPI* dispose_image)(void* image) = nullptr;
  Status(WINAPI* graphics_from_dc)(HDC, void** graphics) = nullptr;
  Status(WINAPI* delete_graphics)(void* graphics) = nullptr;
  Status(WINAPI* interpolation)(void* graphics, Gdiplus::InterpolationMode) = nullptr;
  Status(WINAPI* pixel_offset)(void* graphics, Gdiplus::PixelOffsetMode) = nullptr;
  Status(WINAPI* create_attributes)(void** attributes) = nullptr;
  Status(WINAPI* dispose_attributes)(void* attributes) = nullptr;
  Status(WINAPI* wrap_mode)(void* attributes, Gdiplus::WrapMode, Gdiplus::ARGB, BOOL) = nullptr;
  Status(WINAPI* draw)(void* graphics, void* image, INT, INT, INT, INT, INT, INT, INT, INT,
                       Gdiplus::Unit, const void* attributes, void* abort,
                       void* abort_data) = nullptr;
  bool ready = false;
};

template <class Fn>
bool bind(HMODULE module, Fn& fn, const char* name) {
  fn = win32::system_function<Fn>(module, name);
  return fn != nullptr;
}

// Bound and started once for the process and never shut down: pictures may
// be drawn until the process ends.
const GdiPlus& gdiplus() {
  static const GdiPlus g = [] {
    GdiPlus f;
    const HMODULE m = win32::load_system_library(L"gdiplus.dll");
    const bool bound = bind(m, f.startup, "GdiplusStartup") &&
                       bind(m, f.load_from_stream, "GdipLoadImageFromStream") &&
                       bind(m, f.width, "GdipGetImageWidth") &&
                       bind(m, f.height, "GdipGetImageHeight") &&
                       bind(m, f.frame_count, "GdipImageGetFrameCount") &&
                       bind(m, f.property_size, "GdipGetPropertyItemSize") &&
                       bind(m, f.property, "GdipGetPropertyItem") &&
                       bind(m, f.select_frame, "GdipImageSelectActiveFrame") &&
                       bind(m, f.dispose_image, "GdipDisposeImage") &&
                       bind(m, f.graphics_from_dc, "GdipCreateFromHDC") &&
                       bind(m, f.delete_graphics, "GdipDeleteGraphics") &&
                       bind(m, f.interpolation, "GdipSetInterpolationMode") &&
                       bind(m, f.pixel_offset, "GdipSetPixelOffsetMode") &&
                       bind(m, f.create_attributes, "GdipCreateImageAttributes") &&
                       bind(m, f.dispose_attributes, "GdipDisposeImageAttributes") &&
                       bind(m, f.wrap_mode, "GdipSetImageAttributesWrapMode") &&
                       bind(m, f.draw, "GdipDrawImageRectRectI");
    if (!bound) return f;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    f.ready = f.startup(&token, &input, nullptr) == Gdiplus::Ok;
    return f;
  }();
  return g;
}

// FrameDimensionTime: the frames of an animated picture.
constexpr GUID kTimeDimension = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

UINT image_width(void* image) {
  UINT value = 0;
  return gdiplus().width(image, &value) == Gdiplus::Ok ? value : 0;
}
UINT image_height(void* image) {
  UINT value = 0;
  return gdiplus().height(image, &value) == Gdiplus::Ok ? value : 0;
}

}  // namespace

struct DecodedPicture::Impl {
  IStream* stream = nullptr;  // GDI+ may read from it while the image lives
  void* image = nullptr;      // a GpImage
  std::vector<std::chrono::milliseconds> delays;
  ~Impl() {
    if (image != nullptr) gdiplus().dispose_image(image);
    if (stream != nullptr) stream->Release();
  }
};

DecodedPicture::DecodedPicture(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
DecodedPicture::~DecodedPicture() = default;

std::unique_ptr<DecodedPicture> DecodedPicture::decode(std::span<const unsigned char> bytes) {
  const GdiPlus& g = gdiplus();
  if (bytes.empty() || bytes.size() > 0x7fffffff || !g.ready) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (impl->stream == nullptr) return nullptr;
  if (g.load_from_stream(impl->stream, &impl->image) != Gdiplus::Ok || impl->image == nullptr ||
      image_width(impl->image) == 0 || image_height(impl->image) == 0) {
    return nullptr;
  }
  int frames = 1;
  UINT count = 0;
  if (g.frame_count(impl->image, &kTimeDimension, &count) != Gdiplus::Ok) count = 1;
  if (count > 1) {
    frames = static_cast<int>(count);
    impl->delays.assign(count, std::chrono::milliseconds(100));
    UINT size = 0;
    if (g.property_size(impl->image, PropertyTagFrameDelay, &size) == Gdiplus::Ok &&
        size >= sizeof(Gdiplus::PropertyItem)) {
      std::vector<unsigned char> buffer(size);
      auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
      if (g.property(impl->image, PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
        const auto* centiseconds = static_cast<const LONG*>(item->value);
        const size_t n = std::min<size_t>(count, item->length / sizeof(LONG));
        for (size_t i = 0; i < n; ++i) {
          // Browsers treat a delay under 2 cs as 10 cs; so do we.
          const LONG cs = centiseconds[i] < 2 ? 10 : centiseconds[i];
          impl->delays[i] = std::chrono::milliseconds(cs * 10);
        }
      }
    }
  }
  std::unique_ptr<DecodedPicture> picture(new DecodedPicture(std::move(impl)));
  picture->frames_ = frames;
  return picture;
}

int DecodedPicture::width() const { return static_cast<int>(image_width(d_->image)); }
int DecodedPicture::height() const { return static_cast<int>(image_height(d_->image)); }

std::chrono::milliseconds DecodedPicture::frame_delay(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= d_->delays.size())
    return std::chrono::milliseconds(100);
  return d_->delays[static_cast<size_t>(index)];
}

void DecodedPicture::select_frame(int index) {
  if (frames_ <= 1) return;
  gdiplus().select_frame(d_->image, &kTimeDimension, static_cast<UINT>(index % frames_));
}

void DecodedPicture::draw_stretched(HDC dc, int width, int height) const {
  const GdiPlus& g = gdiplus();
  void* graphics = nullptr;
  if (g.graphics_from_dc(dc, &graphics) != Gdiplus::Ok) return;
  g.interpolation(graphics, Gdiplus::InterpolationModeHighQualityBilinear);
  g.pixel_offset(graphics, Gdiplus::PixelOffsetModeHalf);
  // Mirrored edges keep the border pixels from blending with transparency.
  void* attributes = nullptr;
  if (g.create_attributes(&attributes) == Gdiplus::Ok)
    g.wrap_mode(attributes, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
  g.draw(graphics, d_->image, 0, 0, width, height, 0, 0, static_cast<INT>(image_width(d_->image)),
         static_cast<INT>(image_height(d_->image)), Gdiplus::UnitPixel, attributes, nullptr,
         nullptr);
  if (attributes != nullptr) g.dispose_attributes(attributes);
  g.delete_graphics(graphics);
}

}  // namespace sb
