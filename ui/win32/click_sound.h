// The click sound of 超级按钮2: the embedded WAV played by the system's sound
// player straight from memory, asynchronously, independent of the board's
// audio engine. No file is written. UI thread.
#pragma once

namespace sb {

void play_click_sound();

}  // namespace sb
