// OutputDeviceSelector: lists the engine's output devices in the device list,
// opens the stored (or the default) device at start, and re-opens the engine
// on the device the user picks, remembering it in the settings file.
//
// Where the sound server can make one (Linux), the list ends with one more
// entry, the board's virtual microphone: picking it has the microphone made
// (or taken over) by its keeper's worker and plays into it once the worker
// says it is live, on the default output until then; picking another entry
// has it taken down. Nothing else takes it down: it stays when the board
// ends. It is stored as kVirtualMicSetting, which a reader that does not
// know it takes for the default output (device 1, the first item), never
// for another device. The microphone's own sinks are never listed.
//
// Thread rules: UI thread only (the list is a widget); nothing here waits
// for the sound server (the keeper's worker does). A clip started from a
// hotkey thread while the engine is being re-opened just fails silently.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/engine_api.h"
#include "audio/virtual_mic/mic_keeper.h"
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

// The virtual microphone's keeper, and the notice line that says why it is
// not live.
struct VirtualMicHookup {
  MicKeeper* keeper = nullptr;  // none: the list has no such entry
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
  // item (name, number) for each that exists, but the virtual microphone's
  // own sinks (a board before this one may have left them). The record is
  // the caller's, zeroed once and reused for every query. Then the virtual
  // microphone's entry when the server answered the keeper at start.
  void fill_device_list(DeviceInfo& record);
  // Reads the stored device; opens it (or the default, -1, when nothing is
  // stored) and selects its item (0 for the default). The stored virtual
  // microphone is asked for (taken over when it is still there) and its
  // entry selected; any other stored device has a leftover microphone
  // taken down. Never writes the settings file.
  void open_output_device();
  // The list's item-selected handler, given the picked item's value (none
  // with no item selected): frees the engine, opens that device (-1 for
  // none) and stores its number — every time, even when it is the device
  // already open. The virtual microphone's entry asks for it (the default
  // output plays until it is live); any other entry has it taken down. The
  // Status says why the choice could not be stored.
  Status switch_output_device(std::optional<int> picked);
  // The keeper's news, handed to the UI thread: while the microphone is the
  // pick, the engine plays into its output when it is live (opened again on
  // a new one), else on the default output, and the notice line says why.
  void virtual_mic_changed(const MicReport& report);

 private:
  void init_engine(std::int32_t device);
  void select_output(int position);
  void select_device(std::int32_t device);
  void use_virtual_mic();
  void tell(const Notice& notice);

  EngineApi& engine_;
  Platform& platform_;
  DeviceListPort& list_;
  const std::filesystem::path settings_file_;
  void* const window_;
  VirtualMicHookup virtual_mic_;
  int virtual_mic_position_ = -1;    // its entry's place, once listed
  std::vector<int> listed_;          // the device number of each item before it
  bool mic_picked_ = false;          // the virtual microphone is the pick
  std::uint64_t engine_on_set_ = 0;  // the keeper's set the engine plays into; 0: none
};

// The engine's number of the output named `name` in a fresh listing, asked
// again until `attempts` listings have missed it (a device the server has
// just made reaches the engine's list a moment later). SDL lists an output
// that went away and came back as "NAME (2)", "NAME (3)": those count as
// `name` too, the highest number first (the newest).
std::optional<std::int32_t> find_engine_output(EngineApi& engine, const std::string& name,
                                               int attempts);
// MicKeeper's look-up over the engine: empty when a fresh listing names the
// microphone's output within `attempts`, else "it lists ..." for a notice.
std::string engine_misses_mic_output(EngineApi& engine, int attempts);

}  // namespace sb
