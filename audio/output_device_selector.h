// OutputDeviceSelector: lists the engine's output devices in the device list,
// opens the stored (or the default) device at start, and re-opens the engine
// on the device the user picks, remembering it in the settings file.
//
// Where the sound server can make one (Linux), the list ends with one more
// entry, the board's virtual microphone: picking it makes the microphone
// and plays into it; picking another entry takes it down. It is stored as
// kVirtualMicSetting, which a reader that does not know it takes for the
// default output (device 1, the first item), never for another device.
//
// Thread rules: UI thread only (the list is a widget). A clip started from a
// hotkey thread while the engine is being re-opened just fails silently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "audio/engine_api.h"
#include "audio/virtual_mic/virtual_mic.h"
#include "platform/platform.h"

namespace sb {

// The window's device list (组合框1) as this logic needs it.
class DeviceListPort {
 public:
  virtual ~DeviceListPort() = default;
  // Appends an item with its text (UTF-8) and value.
  virtual void add_item(const std::string& text, int value) = 0;
  // Selects by position; the list clamps: beyond the last selects the last,
  // -1 or below selects none, an empty list selects none. Fires no event.
  virtual void set_current_item(int position) = 0;
};

// The virtual microphone's entry: its text, its item value (never an engine
// device number) and its stored form (the default device's number, then a
// word only this board reads).
inline constexpr const char* kVirtualMicLabel = "青岚音效麦克风（音效+麦克风）";
inline constexpr int kVirtualMicItem = -100;
inline constexpr const char* kVirtualMicSetting = "1,virtual-mic";

// The virtual microphone, and the notice line that says why it is not live.
struct VirtualMicHookup {
  VirtualMic* mic = nullptr;  // none: the list has no such entry
  std::function<void(const Notice&)> notice;
};

// Text to device number as the standard decimal conversion reads it: leading
// blanks and one sign, stops at the first non-digit, no digits give 0, values
// beyond 32 bits clamp to the 32-bit limits.
std::int32_t parse_device_number(std::string_view text);

class OutputDeviceSelector {
 public:
  // settings_file: the full path of 配置.ini, written through `platform`.
  // window: the handle passed to the engine's Init. virtual_mic: the extra
  // entry, where there is one.
  OutputDeviceSelector(EngineApi& engine, Platform& platform, DeviceListPort& list,
                       std::filesystem::path settings_file, void* window,
                       VirtualMicHookup virtual_mic = {});

  // Asks the engine for devices 1 to 128, never stopping early, and adds an
  // item (name, number) for each that exists. The record is the caller's,
  // zeroed once and reused for every query. Then the virtual microphone's
  // entry when the server can make it (what a killed board left of it is
  // taken down first, so that it is never listed as a system output).
  void fill_device_list(DeviceInfo& record);
  // Reads the stored device; opens it (or the default, -1, when nothing is
  // stored) and selects its item, position number - 1 (0 for the default).
  // The stored virtual microphone is made again and its entry selected.
  // Never writes the settings file.
  void open_output_device();
  // The list's item-selected handler, given the picked item's value (none
  // with no item selected): frees the engine, opens that device (-1 for
  // none) and stores its number — every time, even when it is the device
  // already open. The virtual microphone's entry makes it (or finds it
  // whole) and plays into it; any other entry takes it down. The Status
  // says why the choice could not be stored.
  Status switch_output_device(std::optional<int> picked);
  // While the virtual microphone is live: when a part of it went away (the
  // microphone was unplugged), plays on the default output instead and says
  // why.
  void watch_virtual_mic();

 private:
  void init_engine(std::int32_t device);
  void select_output(int position);
  void open_virtual_mic();
  void fall_back(const Notice& why);

  EngineApi& engine_;
  Platform& platform_;
  DeviceListPort& list_;
  const std::filesystem::path settings_file_;
  void* const window_;
  VirtualMicHookup virtual_mic_;
  int virtual_mic_position_ = -1;  // its entry's place, once listed
};

// The engine's number of the output named `name` in a fresh listing, asked
// again until `attempts` listings have missed it (a device the server has
// just made reaches the engine's list a moment later).
std::optional<std::int32_t> find_engine_output(EngineApi& engine, const std::string& name,
                                               int attempts);

}  // namespace sb
