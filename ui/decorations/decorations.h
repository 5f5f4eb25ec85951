// Decorations: the banner, slideshow, gallery zoom and links of MainWindow,
// bound to the form's controls by name.
//
// Wiring (once per program, on the UI thread):
//   auto* deco = new Decorations();  // lives as long as the program
//   FormHandlers handlers = ...;
//   deco->bind(handlers);            // slideshow_tick, gallery_hover,
//                                    // window_hover, site_clicked,
//                                    // chat_badge_pressed
//   MainWindow window(handlers);
//   deco->attach(window);            // before creation_sequence
//   ... creation_sequence step "decorations" calls deco->init_decorations().
//
// The handlers are the same on every platform (decorations.cpp); the ports
// over the window's controls are the toolkit's own: its decorations file
// defines the constructor, the destructor, attach() and the two lookups.
//
// Thread rules: every member runs on the UI thread. The banner runs started
// by on_slideshow_tick are detached threads that hand each move to the UI
// thread; they keep what they use alive themselves, but the window's banner
// label must outlive them or be gone (moves to a destroyed label are dropped).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/decorations/banner.h"
#include "ui/decorations/decoration_clock.h"
#include "ui/decorations/gallery.h"
#include "ui/decorations/links.h"

namespace sb {

class MainWindow;
class PictureBox;
struct FormHandlers;

class Decorations {
 public:
  // `opener` null means the desktop's own address handler.
  explicit Decorations(std::unique_ptr<UrlOpener> opener = nullptr,
                       BannerThreadStarter start_thread = start_detached_thread);
  ~Decorations();
  Decorations(const Decorations&) = delete;
  Decorations& operator=(const Decorations&) = delete;

  // Sets the five handlers above to this object's; the others are left alone.
  void bind(FormHandlers& handlers);
  // Finds the controls in `window`. Handlers called before do nothing.
  void attach(MainWindow& window);

  // First pictures of 图片框4, 6, 5; 时钟1's period of 2,500 ms; the banner text.
  void init_decorations();
  // 时钟1 fired: a banner run on its own thread, then one step of each box.
  void on_slideshow_tick();
  // Pointer over a gallery box / over the window's own surface.
  void on_gallery_hover(PictureBox* box);
  void on_window_hover();
  // 超级按钮2 / 超级按钮3 clicked; left press on 图片框8 / 透明标签5.
  void on_site_button_clicked();
  void on_chat_badge_pressed();

 private:
  // The toolkit's adapters over the window's controls, made by attach().
  struct Ports;

  // Index of `box` in gallery_table(); -1 when it is none of the five.
  int gallery_slot(const PictureBox* box) const;
  // The hidden chat-link label's text (透明标签4); empty before attach().
  std::string chat_link_text() const;

  std::unique_ptr<UrlOpener> opener_;
  BannerThreadStarter start_thread_;
  std::unique_ptr<Ports> ports_;
  // Set by attach(), over ports_.
  std::optional<ClockPorts> clock_ports_;
  GalleryBoxes gallery_{};
};

}  // namespace sb
