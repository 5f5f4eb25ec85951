// What every platform's program does alike around its own window, event loop
// and tray icon. UI thread only.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/fatal_error.h"
#include "ui/form_handlers.h"

namespace sb {

class Decorations;
class DeviceListPort;
class Platform;

// The fatal error's text when the window cannot be loaded.
constexpr const char* kWindowLoadFailed = "载入启动窗口失败";
constexpr const char* kTrayTooltip = "青岚音效大师，按F10键打开/关闭";

// Before the window: work in the program's own folder, bind the engine under
// the folders chosen for it (beside the program when that folder can be
// written, else per-user folders; a failure is fatal), and create the process
// state. `platform` lives for the whole process (Platform::system()). The
// exit clean-up is the program's own: end_board_process runs it.
void start_board_process(Platform& platform);

// The window's handlers: the sound buttons, stop, the volume slider, F10's
// hidden button, the close query and the decorations' five. A confirmed
// device-list item calls `device_selected` with the item's value.
FormHandlers board_handlers(Decorations& decorations,
                            std::function<void(std::optional<int>)> device_selected);

// What the window's notice line says after a device pick: nothing when it
// was saved; else a short line, and the reason for its tooltip. The reason
// also goes to stderr.
struct PickNotice {
  std::string line;     // Chinese, one short line; empty: nothing to say
  std::string details;  // the reason in English
};
constexpr const char* kPickNotSaved = "所选设备未能保存，下次启动仍用原设备";
PickNotice pick_output_device(DeviceListPort& list, std::optional<int> picked, void* window);

// The toolkit's window, built with `handlers`; one that cannot be built is
// the fatal error kWindowLoadFailed. Never destroyed (see end_board_process).
template <class Window>
Window& load_main_window(FormHandlers handlers) {
  try {
    return *new Window(std::move(handlers));
  } catch (const std::exception&) {
    report_fatal_error(0, kWindowLoadFailed);
  }
}

// After the event loop: the exit clean-up, then the end with status 0 without
// destructors, since detached hotkey and banner threads may still run.
[[noreturn]] void end_board_process();

}  // namespace sb
