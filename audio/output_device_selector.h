// OutputDeviceSelector: lists the engine's output devices in the device list,
// opens the stored (or the default) device at start, and re-opens the engine
// on the device the user picks, remembering it in the settings file.
//
// Thread rules: UI thread only (the list is a widget). A clip started from a
// hotkey thread while the engine is being re-opened just fails silently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "audio/engine_api.h"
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
  // Value of the current item; none when nothing is selected.
  virtual std::optional<int> current_value() const = 0;
};

// Text to device number as the standard decimal conversion reads it: leading
// blanks and one sign, stops at the first non-digit, no digits give 0, values
// beyond 32 bits clamp to the 32-bit limits.
std::int32_t parse_device_number(std::string_view text);

class OutputDeviceSelector {
 public:
  // settings_file: the full path of 配置.ini, written through `platform`.
  // window: the handle passed to the engine's Init.
  OutputDeviceSelector(EngineApi& engine, Platform& platform, DeviceListPort& list,
                       std::filesystem::path settings_file, void* window);

  // Asks the engine for devices 1 to 128, never stopping early, and adds an
  // item (name, number) for each that exists. The record is the caller's,
  // zeroed once and reused for every query.
  void fill_device_list(DeviceInfo& record);
  // Reads the stored device; opens it (or the default, -1, when nothing is
  // stored) and selects its item, position number - 1 (0 for the default).
  // Never writes the settings file.
  void open_output_device();
  // The list's item-selected handler: frees the engine, opens the current
  // item's device (-1 with none selected) and stores that number — every
  // time, even when it is the device already open. The Status says why the
  // number could not be stored.
  Status switch_output_device();

 private:
  void init_engine(std::int32_t device);

  EngineApi& engine_;
  Platform& platform_;
  DeviceListPort& list_;
  const std::filesystem::path settings_file_;
  void* const window_;
};

}  // namespace sb
