#include "ui/form_handlers.h"

#include "ui/form_table.h"

namespace sb {

std::function<void()> click_of(const ControlRow& row, const FormHandlers& handlers) {
  switch (row.binding) {
    case Binding::play_clip:
      if (!handlers.play_clip) return {};
      return [play = handlers.play_clip, clip = row.clip] { play(clip); };
    case Binding::stop_playback: return handlers.stop_playback;
    case Binding::toggle_window: return handlers.toggle_window;
    default: return {};
  }
}

}  // namespace sb
