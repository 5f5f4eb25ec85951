/*
 * Routes the form's events to the free functions that do the work. Clock and gallery events are
 * dropped while their ports are unset, whereas the two link handlers need only opener_. The
 * handlers capture this, so the object must outlive every copy of them.
 */
#include "ui/decorations/decorations.h"

#include "ui/form_handlers.h"

namespace sb {

void Decorations::bind(FormHandlers& handlers) {
  handlers.slideshow_tick = [this] { on_slideshow_tick(); };
  handlers.gallery_hover = [this](PictureBox* box) { on_gallery_hover(box); };
  handlers.window_hover = [this] { on_window_hover(); };
  handlers.site_clicked = [this] { on_site_button_clicked(); };
  handlers.chat_badge_pressed = [this] { on_chat_badge_pressed(); };
}

void Decorations::init_decorations() {
  if (clock_ports_) sb::init_decorations(*clock_ports_);
}

void Decorations::on_slideshow_tick() {
  if (clock_ports_) sb::on_slideshow_tick(*clock_ports_, start_thread_);
}

void Decorations::on_gallery_hover(PictureBox* box) {
  if (box == nullptr) return;
  const int slot = gallery_slot(box);
  if (slot >= 0) sb::on_gallery_hover(gallery_, slot);
}

void Decorations::on_window_hover() {
  // The free function dereferences boxes[4] unchecked, so this test is what makes a hover before
  // attach() harmless.
  if (gallery_[4] != nullptr) sb::on_window_hover(gallery_);
}

void Decorations::on_site_button_clicked() { sb::on_site_button_clicked(*opener_); }

void Decorations::on_chat_badge_pressed() {
  sb::on_chat_badge_pressed(*opener_, [this] { return chat_link_text(); });
}

}  // namespace sb
