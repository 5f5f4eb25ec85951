// OutputDeviceSelector: lists the engine's output devices in the device list,
// opens the stored (or the default) device at start, and re-opens the engine
// on the device the user picks, remembering it in the settings file.
//
// The list follows the system while the board runs (follow_listing): an
// output that comes is added, one that goes is removed, and the current item
// keeps its output. A picked output is remembered by its name
// (stored_output.h) and opened wherever it stands at the next start. While
// it is gone the default output plays in its stead, the list shows it as
// gone, and the notice line says so; once it is back it plays again.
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
// Thread rules: UI thread only (the list is a widget), except take_listing;
// nothing here waits for the sound server (the keeper's worker does). A clip
// started from a hotkey thread while the engine is being re-opened just
// fails silently.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/engine_api.h"
#include "audio/output_watch.h"
#include "audio/stored_output.h"
#include "audio/virtual_mic/mic_keeper.h"
#include "platform/platform.h"

namespace sb {

// The window's device list (组合框1) as this logic needs it. Nothing here
// fires the list's item-selected event: that is the user's alone.
class DeviceListPort {
 public:
  virtual ~DeviceListPort() = default;
  // Appends an item with its text (UTF-8) and value.
  virtual void add_item(const std::string& text, int value) = 0;
  // Puts an item at `position` (0 to the number of items), before the one
  // there.
  virtual void insert_item(int position, const std::string& text, int value) = 0;
  virtual void remove_item(int position) = 0;
  // Gives the item at `position` another text and value.
  virtual void set_item(int position, const std::string& text, int value) = 0;
  // Selects by position; the list clamps: beyond the last selects the last,
  // -1 or below selects none, an empty list selects none.
  virtual void set_current_item(int position) = 0;
  // The current item's position, -1 for none.
  virtual int current_item() const = 0;
};

// The virtual microphone's entry: its text, its item value (never an engine
// device number) and its stored form (the default device's number, then a
// word only this board reads).
inline constexpr const char* kVirtualMicLabel = "青岚音效麦克风（音效+麦克风）";
inline constexpr int kVirtualMicItem = -100;
inline constexpr const char* kVirtualMicSetting = "1,virtual-mic";

// The entry of a picked output that is gone (never an engine device number):
// picking it opens that output again where it is listed, else the default.
inline constexpr int kMissingOutputItem = -101;
// What the notice line says while the picked output is gone.
std::string missing_output_line(const std::string& name);
// The gone output's entry text.
std::string missing_output_item(const std::string& name);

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
  // entry, where there is one. output_notice: says that the picked output is
  // gone (and an empty Notice once it is back).
  OutputDeviceSelector(EngineApi& engine, Platform& platform, DeviceListPort& list,
                       std::filesystem::path settings_file, void* window,
                       VirtualMicHookup virtual_mic = {},
                       std::function<void(const Notice&)> output_notice = {});

  // Asks the engine for devices 1 to 128, never stopping early, and adds an
  // item (name, number) for each that exists, but the virtual microphone's
  // own sinks (a board before this one may have left them). The record is
  // the caller's, zeroed once and reused for every query. Then the virtual
  // microphone's entry when the server answered the keeper at start.
  void fill_device_list(DeviceInfo& record);
  // Reads the stored device; opens it (or the default, -1, when nothing is
  // stored) and selects its item, position number - 1 (0 for the default).
  // A stored name opens that output wherever it is listed now; when it is
  // not listed, the default output with the notice, until it comes. The
  // stored virtual microphone is asked for (taken over when it is still
  // there) and its entry selected; any other stored device has a leftover
  // microphone taken down. Never writes the settings file.
  void open_output_device();
  // The list's item-selected handler, given the picked item's value (none
  // with no item selected): frees the engine, opens that device (-1 for
  // none) and stores it — every time, even when it is the device already
  // open. A system output is opened and stored by its name; the default
  // and no item store their numbers. The virtual microphone's entry asks for
  // it (the default output plays until it is live); any other entry has it
  // taken down. The Status says why the choice could not be stored.
  Status switch_output_device(std::optional<int> picked);
  // Any thread: a fresh listing of devices 1 to 128 (it may wait for the
  // sound server). Taken apart from the picks, so that a pick's numbers are
  // those of one listing.
  OutputListing take_listing();
  // Brings the list in line with a listing from take_listing (one taken
  // before the latest pick is ignored): items of outputs that came are
  // added, those of outputs that went removed, and the current item keeps
  // its output. A picked output that is back is opened again when the
  // board had to use the default output for it; one that is gone is shown
  // as gone, after the others, and told.
  void follow_listing(const OutputListing& listing);
  // The keeper's news, handed to the UI thread: while the microphone is the
  // pick, the engine plays into its output when it is live (opened again on
  // a new one), else on the default output, and the notice line says why.
  void virtual_mic_changed(const MicReport& report);

 private:
  // One item of the list as this logic knows it.
  struct Entry {
    enum class Kind { device, missing, virtual_mic };
    Kind kind = Kind::device;
    std::int32_t number = 0;  // the engine's, for a device
    OutputName output;        // for a device from 2 on, and the missing one
    std::string text;
    int value = 0;
    bool same_place(const Entry& other) const;
  };
  enum class Want { number, named, virtual_mic };

  void init_engine(std::int32_t device);
  void select_output(int position);
  int virtual_mic_position() const;
  void use_virtual_mic();
  void tell(const Notice& notice);
  // Opens `output_` where the engine's last listing has it, else the
  // default output in its stead. Under listing_mutex_.
  void open_named();
  // Shows `outputs` with, after them, the gone output (`gone`) and the
  // virtual microphone's entry, and the current item where it belongs.
  void show(const std::vector<ListedOutput>& outputs, const std::optional<OutputName>& gone);
  void bring_list_to(const std::vector<Entry>& wanted);
  void tell_missing(const std::optional<OutputName>& gone);

  EngineApi& engine_;
  Platform& platform_;
  DeviceListPort& list_;
  const std::filesystem::path settings_file_;
  void* const window_;
  VirtualMicHookup virtual_mic_;
  const std::function<void(const Notice&)> output_notice_;
  std::vector<Entry> items_;                // what the list holds, in order
  std::vector<ListedOutput> last_listing_;  // the last listing shown
  std::optional<Entry> current_was_;        // what the current item stood for when last shown
  Want want_ = Want::number;
  OutputName output_;         // the picked output, for Want::named
  bool standing_in_ = false;  // the default output plays for output_, which is not listed
  std::string missing_told_;  // the gone output the notice names now
  std::mutex listing_mutex_;  // a listing, or a pick with the numbers of one
  std::atomic<std::uint64_t> generation_{0};  // picks so far; written under listing_mutex_
  std::uint64_t engine_on_set_ = 0;           // the keeper's set the engine plays into; 0: none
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
