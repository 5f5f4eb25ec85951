// The decorations' ports over the Qt window's controls.
#include "ui/decorations/decorations.h"

#include <array>
#include <optional>

#include "ui/qt/decorations/desktop_url_opener.h"
#include "ui/qt/decorations/qt_ports.h"
#include "ui/qt/main_window.h"

namespace sb {

// Owns the adapters that `gallery_` points into, so it must stay alive and in place while those
// pointers are used. The QPointers beside them become null when their widget is destroyed.
struct Decorations::Ports {
  std::optional<PictureBoxSlot> box4, box5, box6;
  std::optional<FormTimerClock> clock;
  std::array<std::optional<WidgetGalleryBox>, kGalleryBoxes> gallery_widgets;
  std::array<QPointer<PictureBox>, kGalleryBoxes> gallery_boxes;
  QPointer<TransparentLabel> chat_link;
};

// A null opener selects the desktop's own. The ports start empty and stay so until attach().
Decorations::Decorations(std::unique_ptr<UrlOpener> opener, BannerThreadStarter start_thread)
    : opener_(opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>()),
      start_thread_(std::move(start_thread)),
      ports_(std::make_unique<Ports>()) {}

Decorations::~Decorations() = default;

void Decorations::attach(MainWindow& window) {
  Ports& p = *ports_;
  p.box4.emplace(window.control<PictureBox>("图片框4"));
  p.box5.emplace(window.control<PictureBox>("图片框5"));
  p.box6.emplace(window.control<PictureBox>("图片框6"));
  p.clock.emplace(window.control<FormTimer>("时钟1"));
  // Comes after the four adapters because it is built from them; an empty optional must not be
  // dereferenced.
  clock_ports_.emplace(
      ClockPorts{*p.box4, *p.box5, *p.box6, *p.clock,
                 std::make_shared<LabelBanner>(window.control<TransparentLabel>("透明标签3"))});
  for (int i = 0; i < kGalleryBoxes; ++i) {
    PictureBox* box = window.control<PictureBox>(gallery_table()[i].name);
    p.gallery_boxes[i] = box;
    // emplace() returns the adapter now stored in the array, and its address is what `gallery_`
    // keeps.
    gallery_[i] = &p.gallery_widgets[i].emplace(box);
  }
  p.chat_link = window.control<TransparentLabel>("透明标签4");
}

// Compares widget addresses. The result is -1 for a box outside the gallery, and for any existing
// box before attach().
int Decorations::gallery_slot(const PictureBox* box) const {
  for (int i = 0; i < kGalleryBoxes; ++i)
    if (ports_->gallery_boxes[i] == box) return i;
  return -1;
}

// Reads the label at each call, so a changed text is seen.
std::string Decorations::chat_link_text() const {
  return ports_->chat_link ? ports_->chat_link->text().toStdString() : std::string();
}

}  // namespace sb
