#include "ui/win32/decorations/decorations_win32.h"

#include <array>
#include <optional>
#include <string>

#include "ui/decorations/decoration_clock.h"
#include "ui/decorations/gallery.h"
#include "ui/form_handlers.h"
#include "ui/win32/decorations/shell_url_opener.h"
#include "ui/win32/main_window.h"
#include "ui/win32/widgets/form_timer.h"
#include "ui/win32/widgets/picture_box.h"
#include "ui/win32/widgets/transparent_label.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

class BoxSlot final : public PictureSlot {
 public:
  explicit BoxSlot(PictureBox* box) : box_(box) {}
  std::string picture() const override {
    if (box_ == nullptr) return {};
    const auto bytes = box_->picture();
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
  void set_text(const std::string& utf8) override {
    SetWindowTextW(label_, widen(utf8).c_str());
  }
  void nudge(int dy) override {
    HWND label = label_;
    window_.post([label, dy] { nudge_window(label, dy); });
  }

 private:
  MainWindow& window_;
  HWND label_;
};

class BoxGallery final : public GalleryBox {
 public:
  explicit BoxGallery(PictureBox* box) : box_(box) {}
  void set_left(int v) override { edit([v](RECT& r) { OffsetRect(&r, v - r.left, 0); }); }
  void set_top(int v) override { edit([v](RECT& r) { OffsetRect(&r, 0, v - r.top); }); }
  void set_width(int v) override { edit([v](RECT& r) { r.right = r.left + v; }); }
  void set_height(int v) override { edit([v](RECT& r) { r.bottom = r.top + v; }); }
  void raise_control() override {
    if (box_ != nullptr) box_->raise();
  }

 private:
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

struct Decorations::Impl {
  std::unique_ptr<UrlOpener> opener;
  BannerThreadStarter start_thread;

  std::optional<BoxSlot> box4, box5, box6;
  std::optional<ClockPort> clock;
  std::optional<ClockPorts> clock_ports;
  std::array<std::optional<BoxGallery>, kGalleryBoxes> gallery_ports;
  GalleryBoxes gallery{};
  std::array<PictureBox*, kGalleryBoxes> gallery_boxes{};
  HWND chat_link = nullptr;
};

Decorations::Decorations(std::unique_ptr<UrlOpener> opener, BannerThreadStarter start_thread)
    : d_(std::make_unique<Impl>()) {
  d_->opener = opener ? std::move(opener) : std::make_unique<ShellUrlOpener>();
  d_->start_thread = std::move(start_thread);
}

Decorations::~Decorations() = default;

void Decorations::bind(FormHandlers& handlers) {
  handlers.slideshow_tick = [this] { on_slideshow_tick(); };
  handlers.gallery_hover = [this](PictureBox* box) { on_gallery_hover(box); };
  handlers.window_hover = [this] { on_window_hover(); };
  handlers.site_clicked = [this] { on_site_button_clicked(); };
  handlers.chat_badge_pressed = [this] { on_chat_badge_pressed(); };
}

void Decorations::attach(MainWindow& window) {
  Impl& d = *d_;
  d.box4.emplace(window.picture_box("图片框4"));
  d.box5.emplace(window.picture_box("图片框5"));
  d.box6.emplace(window.picture_box("图片框6"));
  d.clock.emplace(window.clock());
  FormControl* banner = window.control("透明标签3");
  d.clock_ports.emplace(ClockPorts{*d.box4, *d.box5, *d.box6, *d.clock,
                                   std::make_shared<LabelBanner>(window, banner ? banner->hwnd : nullptr)});
  for (int i = 0; i < kGalleryBoxes; ++i) {
    PictureBox* box = window.picture_box(gallery_table()[static_cast<size_t>(i)].name);
    d.gallery_boxes[static_cast<size_t>(i)] = box;
    d.gallery[static_cast<size_t>(i)] = &d.gallery_ports[static_cast<size_t>(i)].emplace(box);
  }
  if (FormControl* link = window.control("透明标签4")) d.chat_link = link->hwnd;
}

void Decorations::init_decorations() {
  if (d_->clock_ports) sb::init_decorations(*d_->clock_ports);
}

void Decorations::on_slideshow_tick() {
  if (d_->clock_ports) sb::on_slideshow_tick(*d_->clock_ports, d_->start_thread);
}

void Decorations::on_gallery_hover(PictureBox* box) {
  if (box == nullptr) return;
  for (int i = 0; i < kGalleryBoxes; ++i) {
    if (d_->gallery_boxes[static_cast<size_t>(i)] == box) return sb::on_gallery_hover(d_->gallery, i);
  }
}

void Decorations::on_window_hover() {
  if (d_->gallery[4] != nullptr) sb::on_window_hover(d_->gallery);
}

void Decorations::on_site_button_clicked() { sb::on_site_button_clicked(*d_->opener); }

void Decorations::on_chat_badge_pressed() {
  sb::on_chat_badge_pressed(*d_->opener, [this]() -> std::string {
    if (d_->chat_link == nullptr) return {};
    const int length = GetWindowTextLengthW(d_->chat_link);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(d_->chat_link, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return narrow(text);
  });
}

}  // namespace sb
