#include "audio/output_device_selector.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "audio/virtual_mic/module_plan.h"
#include "settings/settings_file.h"

namespace sb {

std::int32_t parse_device_number(std::string_view text) {
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate with a ceiling so a long run of digits cannot overflow.
  constexpr std::int64_t kCeiling = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    magnitude = std::min(kCeiling, magnitude * 10 + (text[i] - '0'));
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

namespace {

// What reads as the virtual microphone: the stored form, blanks around it
// allowed.
bool is_virtual_mic_setting(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text == kVirtualMicSetting;
}

}  // namespace

namespace {

// 0 when `listed` is not `name`; 1 when it is exactly; N for "name (N)".
int listing_of(const std::string& name, std::string_view listed) {
  if (listed == name) return 1;
  if (!listed.starts_with(name + " (") || !listed.ends_with(")")) return 0;
  const std::string_view digits = listed.substr(name.size() + 2, listed.size() - name.size() - 3);
  if (digits.empty() || digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return static_cast<int>(parse_device_number(digits));
}

}  // namespace

std::optional<std::int32_t> find_engine_output(EngineApi& engine, const std::string& name,
                                               int attempts) {
  DeviceInfo record{};
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Device 1 makes the engine take a fresh listing of the outputs.
    if (engine.GetDeviceInfo(1, &record) == 0) continue;
    std::optional<std::int32_t> found;
    int newest = 0;
    for (int n = 2; n <= kHighestDeviceNumber; ++n) {
      if (engine.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) == 0) break;
      const int listing = record.name != nullptr ? listing_of(name, record.name) : 0;
      if (listing > newest) {
        newest = listing;
        found = n;
      }
    }
    if (found) return found;
  }
  return std::nullopt;
}

std::string engine_misses_mic_output(EngineApi& engine, int attempts) {
  if (find_engine_output(engine, virtual_mic::kEffectsDescription, attempts)) return {};
  std::string listed;
  DeviceInfo record{};
  for (int n = 2; n <= kHighestDeviceNumber; ++n) {
    if (engine.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) == 0) break;
    listed += std::string(listed.empty() ? "" : ", ") + (record.name ? record.name : "");
  }
  return "it lists " + (listed.empty() ? std::string("nothing") : listed);
}

OutputDeviceSelector::OutputDeviceSelector(EngineApi& engine, Platform& platform,
                                           DeviceListPort& list,
                                           std::filesystem::path settings_file, void* window,
                                           VirtualMicHookup virtual_mic)
    : engine_(engine),
      platform_(platform),
      list_(list),
      settings_file_(std::move(settings_file)),
      window_(window),
      virtual_mic_(std::move(virtual_mic)) {}

void OutputDeviceSelector::init_engine(std::int32_t device) {
  engine_.Init(device, kOutputRate, 0, window_, nullptr);
}

void OutputDeviceSelector::fill_device_list(DeviceInfo& record) {
  // The worker's first look at the server, which started with the board.
  constexpr auto kServerPatience = std::chrono::seconds(1);
  const bool offer =
      virtual_mic_.keeper != nullptr && virtual_mic_.keeper->offered(kServerPatience);
  // Device n belongs at position n - 1, clamped to the end of the list. Numbers
  // rise and each adds at most one item, so the list never holds more than
  // n - 1 items here: that position is always the end, and appending is exact.
  // The virtual microphone's sinks are left out (they come last unless an
  // output was plugged in after them): listed_ then tells each item's device.
  for (int n = 1; n <= kHighestDeviceNumber; ++n) {
    if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) != 0) {
      const char* name = record.name ? record.name : "";
      if (virtual_mic_.keeper != nullptr && n > 1 && virtual_mic::is_our_output(name)) continue;
      list_.add_item(name, n);
      listed_.push_back(n);
    }
  }
  if (offer) {
    list_.add_item(kVirtualMicLabel, kVirtualMicItem);
    virtual_mic_position_ = static_cast<int>(listed_.size());
  }
}

void OutputDeviceSelector::open_output_device() {
  const std::string stored =
      read_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey, "");
  if (virtual_mic_position_ >= 0 && is_virtual_mic_setting(stored)) {
    use_virtual_mic();
    list_.set_current_item(virtual_mic_position_);
    return;
  }
  // Another pick: a microphone a board before this one left goes.
  if (virtual_mic_.keeper != nullptr) virtual_mic_.keeper->want(false);
  if (stored.empty()) {
    init_engine(kDefaultDevice);
    select_output(0);
    return;
  }
  const std::int32_t n = parse_device_number(stored);
  init_engine(n);
  select_device(n);
}

void OutputDeviceSelector::select_device(std::int32_t device) {
  const auto at = std::find(listed_.begin(), listed_.end(), device);
  if (at != listed_.end()) {
    list_.set_current_item(static_cast<int>(at - listed_.begin()));
    return;
  }
  // n - 1 in 64 bits: the lowest 32-bit number must not wrap to the highest.
  const std::int64_t position = std::int64_t{device} - 1;
  select_output(static_cast<int>(std::max<std::int64_t>(position, -1)));
}

void OutputDeviceSelector::select_output(int position) {
  // The list clamps to its last item; for a device number that item is the
  // last system output, never the virtual microphone's entry after it.
  if (virtual_mic_position_ >= 0 && position >= virtual_mic_position_)
    position = virtual_mic_position_ - 1;
  list_.set_current_item(position);
}

Status OutputDeviceSelector::switch_output_device(std::optional<int> picked) {
  engine_.Free();
  if (virtual_mic_.keeper != nullptr && picked == kVirtualMicItem) {
    use_virtual_mic();
    return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                                kVirtualMicSetting);
  }
  if (mic_picked_) {
    mic_picked_ = false;
    engine_on_set_ = 0;
    virtual_mic_.keeper->want(false);
    tell({});
  }
  const int device = picked.value_or(kDefaultDevice);
  init_engine(device);
  return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                              std::to_string(device));
}

void OutputDeviceSelector::use_virtual_mic() {
  // The default output plays until the keeper says the microphone is live.
  mic_picked_ = true;
  engine_on_set_ = 0;
  init_engine(kDefaultDevice);
  virtual_mic_.keeper->want(true);
}

void OutputDeviceSelector::virtual_mic_changed(const MicReport& report) {
  if (!mic_picked_) return;  // the keeper has been told to take it down
  if (!report.live) {
    if (engine_on_set_ != 0) {
      // Off the microphone's output first, so that nothing plays into a
      // device that is going away.
      engine_.Free();
      engine_on_set_ = 0;
      init_engine(kDefaultDevice);
    }
    tell(report.why);
    return;
  }
  if (report.set == engine_on_set_) {
    tell({});
    return;
  }
  engine_.Free();
  const auto device = find_engine_output(engine_, virtual_mic::kEffectsDescription, 1);
  if (device && engine_.Init(*device, kOutputRate, 0, window_, nullptr) != 0) {
    engine_on_set_ = report.set;
    tell({});
    return;
  }
  engine_on_set_ = 0;
  init_engine(kDefaultDevice);
  tell({std::string("打不开青岚音效麦克风的输出，") + kEffectsOnDefault,
        std::string(device ? "the engine could not open " : "the engine does not list ") +
            virtual_mic::kEffectsDescription});
}

void OutputDeviceSelector::tell(const Notice& notice) {
  if (virtual_mic_.notice) virtual_mic_.notice(notice);
}

}  // namespace sb
