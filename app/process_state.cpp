/*
 * Creates the process's hotkey registry by first use, and empties it at exit.
 */
#include "app/process_state.h"

#include "hotkeys/process_hotkeys.h"

namespace sb {

void init_process_state() { process_hotkey_registry(); }

void exit_cleanup() { process_hotkey_registry().clear(); }

}  // namespace sb
