#include "hotkeys/detached_thread_starter.h"

#include <system_error>
#include <thread>
#include <utility>

namespace sb {

bool DetachedThreadStarter::start(HotkeyHandler handler, std::int32_t id) {
  try {
    std::thread(std::move(handler), id).detach();
    return true;
  } catch (const std::system_error&) {
    return false;  // out of threads: this press is lost, the next one retries
  }
}

}  // namespace sb
