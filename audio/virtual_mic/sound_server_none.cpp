// No sound server with modules to load here (Windows): the board makes no
// virtual microphone, and the device list has no such entry.
#include "audio/virtual_mic/sound_server.h"

namespace sb {

std::unique_ptr<SoundServer> make_sound_server() { return nullptr; }

}  // namespace sb
