// The decorations' ports over the Win32 window's controls.
#include "ui/decorations/decorations.h"

#include <array>
#include <optional>
#include <string>

#include "ui/win32/decorations/shell_url_opener.h"
#include "ui/win32/main_window.h"
#include "ui/win32/widgets/form_timer.h"
#include "ui/win32/widgets/picture_box.h"
#include "ui/win32/widgets/transparent_label.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

// A slot over a picture box that may be missing: reading then gives an empty string and writing
// does nothing.
class BoxSlot final : public PictureSlot {
 public:
  explicit BoxSlot(PictureBox* box) : box_(box) {}
  std::string picture() const override {
    if (box_ == nullptr) return {};
    const auto bytes = box_->picture();
    // The string is a byte container here: the length is passed, so zero bytes inside the picture
    // survive.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void set_picture(AssetBlob picture) override {
    if (box_ != nullptr) box_->set_picture(picture.bytes());
  }

 private:
  PictureBox* box_;
};

class ClockPort final : public PeriodicTimer {
 public:
  explicit ClockPort(FormTimer& timer) : timer_(timer) {}
  void set_period(int ms) override { timer_.set_period(ms); }

 private:
  FormTimer& timer_;
};

// Banner moves come from banner threads: each is handed to the UI thread.
class LabelBanner final : public BannerLabel {
 public:
  LabelBanner(MainWindow& window, HWND label) : window_(window), label_(label) {}
  void set_text(const std::string& utf8) override { SetWindowTextW(label_, widen(utf8).c_str()); }
  void nudge(int dy) override {
    // Copies the handle into the lambda instead of capturing this, since the work may run after
    // this call has returned.
    HWND label = label_;
    window_.post([label, dy] { nudge_window(label, dy); });
  }

 private:
  MainWindow& window_;
  HWND label_;
};

// Moves and resizes a gallery box one property at a time, through edit. A left of 120 on a box
// spanning 100 to 180 gives 120 to 200, while a width of 120 gives 100 to 220.
class BoxGallery final : public GalleryBox {
 public:
  explicit BoxGallery(PictureBox* box) : box_(box) {}
  void set_left(int v) override {
    edit([v](RECT& r) { OffsetRect(&r, v - r.left, 0); });
  }
  void set_top(int v) override {
    edit([v](RECT& r) { OffsetRect(&r, 0, v - r.top); });
  }
  void set_width(int v) override {
    edit([v](RECT& r) { r.right = r.left + v; });
  }
  void set_height(int v) override {
    edit([v](RECT& r) { r.bottom = r.top + v; });
  }
  void raise_control() override {
    if (box_ != nullptr) box_->raise();
  }

 private:
  // Reads the present rectangle, applies the change and writes back if something differs, so
  // setting an equal value moves no window. A null box is ignored.
  template <class F>
  void edit(F change) {
    if (box_ == nullptr) return;
    RECT r = box_->rect_in_parent();
    const RECT before = r;
    change(r);
    if (!EqualRect(&r, &before)) box_->set_rect_in_parent(r);
  }
  PictureBox* box_;
};

}  // namespace

// The adapters that attach builds. They are optional because the controls are not known at
// construction, and gallery_ holds pointers into gallery_ports, so this object must outlive their
// use.
struct Decorations::Ports {
  std::optional<BoxSlot> box4, box5, box6;
  std::optional<ClockPort> clock;
  std::array<std::optional<BoxGallery>, kGalleryBoxes> gallery_ports;
  std::array<PictureBox*, kGalleryBoxes> gallery_boxes{};
  HWND chat_link = nullptr;
};

Decorations::Decorations(std::unique_ptr<UrlOpener> opener, BannerThreadStarter start_thread)
    : opener_(opener ? std::move(opener) : std::make_unique<ShellUrlOpener>()),
      start_thread_(std::move(start_thread)),
      ports_(std::make_unique<Ports>()) {}

Decorations::~Decorations() = default;

// Looks the controls up by name. A picture box that is not found gives a port over null, and a
// missing banner label gives a null handle. The box and clock ports come first because
// clock_ports_ is built from them.
void Decorations::attach(MainWindow& window) {
  Ports& p = *ports_;
  p.box4.emplace(window.picture_box("图片框4"));
  p.box5.emplace(window.picture_box("图片框5"));
  p.box6.emplace(window.picture_box("图片框6"));
  p.clock.emplace(window.clock());
  FormControl* banner = window.control("透明标签3");
  clock_ports_.emplace(
      ClockPorts{*p.box4, *p.box5, *p.box6, *p.clock,
                 std::make_shared<LabelBanner>(window, banner ? banner->hwnd : nullptr)});
  for (int i = 0; i < kGalleryBoxes; ++i) {
    PictureBox* box = window.picture_box(gallery_table()[static_cast<size_t>(i)].name);
    p.gallery_boxes[static_cast<size_t>(i)] = box;
    gallery_[static_cast<size_t>(i)] = &p.gallery_ports[static_cast<size_t>(i)].emplace(box);
  }
  if (FormControl* link = window.control("透明标签4")) p.chat_link = link->hwnd;
}

// Maps a box back to its index in the gallery table, or -1 when it is not one of them.
int Decorations::gallery_slot(const PictureBox* box) const {
  for (int i = 0; i < kGalleryBoxes; ++i) {
    if (ports_->gallery_boxes[static_cast<size_t>(i)] == box) return i;
  }
  return -1;
}

std::string Decorations::chat_link_text() const {
  const HWND link = ports_->chat_link;
  if (link == nullptr) return {};
  const int length = GetWindowTextLengthW(link);
  // One extra character for the terminator GetWindowTextW writes, cut off again below: a text of 5
  // characters uses a buffer of 6.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(link, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return narrow(text);
}

}  // namespace sb
