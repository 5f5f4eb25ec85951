// The banner, slideshow, gallery zoom and links of the Win32 MainWindow,
// bound to the form's controls by name; the logic is ui/decorations/.
//
// Wiring (once per program, on the UI thread):
//   auto* deco = new Decorations();  // lives as long as the program
//   deco->bind(handlers);            // slideshow_tick, gallery_hover,
//                                    // window_hover, site_clicked,
//                                    // chat_badge_pressed
//   MainWindow window(handlers);
//   deco->attach(window);            // before creation_sequence
//   ... the creation sequence's decorations step calls init_decorations().
//
// Thread rules: every member runs on the UI thread. Banner runs are detached
// threads that hand each move to the UI thread through the window's queue;
// the window must outlive them (the program never destroys it).
#pragma once

#include <memory>

#include "ui/decorations/banner.h"
#include "ui/decorations/links.h"

namespace sb {

class MainWindow;
class PictureBox;
struct FormHandlers;

class Decorations {
 public:
  // `opener` null means the shell (ShellExecuteW).
  explicit Decorations(std::unique_ptr<UrlOpener> opener = nullptr,
                       BannerThreadStarter start_thread = start_detached_thread);
  ~Decorations();
  Decorations(const Decorations&) = delete;
  Decorations& operator=(const Decorations&) = delete;

  void bind(FormHandlers& handlers);
  void attach(MainWindow& window);

  void init_decorations();
  void on_slideshow_tick();
  void on_gallery_hover(PictureBox* box);
  void on_window_hover();
  void on_site_button_clicked();
  void on_chat_badge_pressed();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace sb
