/*
 * Connects the window's widgets to the decoration logic, which lives in free functions of the same
 * names. bind() puts this object's event methods into the form's handlers, and attach() looks up
 * the named controls and wraps them in ports. An event then goes from handler to method to free
 * function, along with the ports. Before attach(), the slideshow and hover methods do nothing, so
 * binding may come first.
 */
#include "ui/qt/decorations/decorations.h"

#include <array>
#include <optional>

#include "ui/decorations/decoration_clock.h"
#include "ui/qt/decorations/desktop_url_opener.h"
#include "ui/decorations/gallery.h"
#include "ui/qt/decorations/qt_ports.h"
#include "ui/form_handlers.h"
#include "ui/qt/main_window.h"

namespace sb {

// `gallery` holds pointers into `gallery_widgets`, so that array must stay in place for as long as
// the pointers are used.
struct Decorations::Impl {
  std::unique_ptr<UrlOpener> opener;
  BannerThreadStarter start_thread;

  // Set by attach().
  std::optional<PictureBoxSlot> box4, box5, box6;
  std::optional<FormTimerClock> clock;
  std::optional<ClockPorts> clock_ports;
  std::array<std::optional<WidgetGalleryBox>, kGalleryBoxes> gallery_widgets;
  GalleryBoxes gallery{};
  std::array<QPointer<PictureBox>, kGalleryBoxes> gallery_boxes;
  QPointer<TransparentLabel> chat_link;
};

Decorations::Decorations(std::unique_ptr<UrlOpener> opener, BannerThreadStarter start_thread)
    : d_(std::make_unique<Impl>()) {
  d_->opener = opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>();
  d_->start_thread = std::move(start_thread);
}

Decorations::~Decorations() = default;

// The lambdas keep `this`, so this object must outlive the last event. MainWindow takes its
// handlers by value: bind before handing them over.
void Decorations::bind(FormHandlers& handlers) {
  handlers.slideshow_tick = [this] { on_slideshow_tick(); };
  handlers.gallery_hover = [this](PictureBox* box) { on_gallery_hover(box); };
  handlers.window_hover = [this] { on_window_hover(); };
  handlers.site_clicked = [this] { on_site_button_clicked(); };
  handlers.chat_badge_pressed = [this] { on_chat_badge_pressed(); };
}

void Decorations::attach(MainWindow& window) {
  Impl& d = *d_;
  d.box4.emplace(window.control<PictureBox>("图片框4"));
  d.box5.emplace(window.control<PictureBox>("图片框5"));
  d.box6.emplace(window.control<PictureBox>("图片框6"));
  d.clock.emplace(window.control<FormTimer>("时钟1"));
  d.clock_ports.emplace(ClockPorts{*d.box4, *d.box5, *d.box6, *d.clock,
                                   std::make_shared<LabelBanner>(
                                       window.control<TransparentLabel>("透明标签3"))});
  for (int i = 0; i < kGalleryBoxes; ++i) {
    PictureBox* box = window.control<PictureBox>(gallery_table()[i].name);
    // Kept beside the port because on_gallery_hover() finds the slot by comparing widgets, and the
    // port does not give its widget out.
    d.gallery_boxes[i] = box;
    d.gallery[i] = &d.gallery_widgets[i].emplace(box);
  }
  d.chat_link = window.control<TransparentLabel>("透明标签4");
}

void Decorations::init_decorations() {
  if (d_->clock_ports) sb::init_decorations(*d_->clock_ports);
}

void Decorations::on_slideshow_tick() {
  if (d_->clock_ports) sb::on_slideshow_tick(*d_->clock_ports, d_->start_thread);
}

void Decorations::on_gallery_hover(PictureBox* box) {
  // A slot that is not attached, or whose box is destroyed, reads as null and would otherwise
  // match a null `box`.
  if (box == nullptr) return;
  for (int i = 0; i < kGalleryBoxes; ++i)
    if (d_->gallery_boxes[i] == box) return sb::on_gallery_hover(d_->gallery, i);
}

void Decorations::on_window_hover() {
  // The pointers start as null, so this holds only after attach().
  if (d_->gallery[4]) sb::on_window_hover(d_->gallery);
}

void Decorations::on_site_button_clicked() { sb::on_site_button_clicked(*d_->opener); }

void Decorations::on_chat_badge_pressed() {
  // The link text goes along as a function, so the label is read when that function is called. A
  // label that is gone or not yet attached gives an empty string.
  sb::on_chat_badge_pressed(*d_->opener, [this]() -> std::string {
    return d_->chat_link ? d_->chat_link->text().toStdString() : std::string();
  });
}

}  // namespace sb
