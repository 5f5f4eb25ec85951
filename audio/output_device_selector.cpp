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

std::optional<std::int32_t> find_engine_output(EngineApi& engine, const std::string& name,
                                               int attempts) {
  DeviceInfo record{};
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Device 1 makes the engine take a fresh listing of the outputs.
    if (engine.GetDeviceInfo(1, &record) == 0) continue;
    for (int n = 2; n <= kHighestDeviceNumber; ++n) {
      if (engine.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) == 0) break;
      if (record.name != nullptr && name == record.name) return n;
    }
  }
  return std::nullopt;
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
  const bool offer = virtual_mic_.mic != nullptr && virtual_mic_.mic->offered();
  if (offer) virtual_mic_.mic->remove_leftovers();
  // Device n belongs at position n - 1, clamped to the end of the list. Numbers
  // rise and each adds at most one item, so the list never holds more than
  // n - 1 items here: that position is always the end, and appending is exact.
  int count = 0;
  for (int n = 1; n <= kHighestDeviceNumber; ++n) {
    if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) != 0) {
      list_.add_item(record.name ? record.name : "", n);
      ++count;
    }
  }
  if (offer) {
    list_.add_item(kVirtualMicLabel, kVirtualMicItem);
    virtual_mic_position_ = count;
  }
}

void OutputDeviceSelector::open_output_device() {
  const std::string stored =
      read_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey, "");
  if (virtual_mic_position_ >= 0 && is_virtual_mic_setting(stored)) {
    open_virtual_mic();
    list_.set_current_item(virtual_mic_position_);
    return;
  }
  if (stored.empty()) {
    init_engine(kDefaultDevice);
    select_output(0);
    return;
  }
  const std::int32_t n = parse_device_number(stored);
  init_engine(n);
  // n - 1 in 64 bits: the lowest 32-bit number must not wrap to the highest.
  const std::int64_t position = std::int64_t{n} - 1;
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
  if (virtual_mic_.mic != nullptr && picked == kVirtualMicItem) {
    open_virtual_mic();
    return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                                kVirtualMicSetting);
  }
  if (virtual_mic_.mic != nullptr && virtual_mic_.mic->is_open()) {
    virtual_mic_.mic->close();
    if (virtual_mic_.notice) virtual_mic_.notice({});
  }
  const int device = picked.value_or(kDefaultDevice);
  init_engine(device);
  return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                              std::to_string(device));
}

void OutputDeviceSelector::open_virtual_mic() {
  if (const auto refused = virtual_mic_.mic->open()) {
    fall_back(*refused);
    return;
  }
  // Up to about a second and a half for the engine to see the output the
  // server just made (a busy machine's server tells its clients late).
  constexpr int kAttempts = 75;
  auto device = find_engine_output(engine_, virtual_mic::kEffectsDescription, kAttempts);
  if (!device) {
    // Just after start the engine's sound system may not listen for new
    // outputs yet and misses the news for good: make it all again, once.
    virtual_mic_.mic->close();
    if (const auto refused = virtual_mic_.mic->open()) {
      fall_back(*refused);
      return;
    }
    device = find_engine_output(engine_, virtual_mic::kEffectsDescription, kAttempts);
  }
  if (!device || engine_.Init(*device, kOutputRate, 0, window_, nullptr) == 0) {
    virtual_mic_.mic->close();
    std::string listed;
    DeviceInfo record{};
    for (int n = 2; n <= kHighestDeviceNumber; ++n) {
      if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) == 0) break;
      listed += std::string(listed.empty() ? "" : ", ") + (record.name ? record.name : "");
    }
    fall_back({std::string("打不开青岚音效麦克风的输出，音效改在默认输出播放。"),
               std::string(device ? "the engine could not open " : "the engine does not list ") +
                   virtual_mic::kEffectsDescription + " (it lists " + listed + ")"});
    return;
  }
  if (virtual_mic_.notice) virtual_mic_.notice({});
}

void OutputDeviceSelector::fall_back(const Notice& why) {
  init_engine(kDefaultDevice);
  if (virtual_mic_.notice) virtual_mic_.notice(why);
}

void OutputDeviceSelector::watch_virtual_mic() {
  if (virtual_mic_.mic == nullptr) return;
  if (const auto gone = virtual_mic_.mic->check()) {
    // The engine leaves the output first, so that nothing plays into a
    // device that is going away.
    engine_.Free();
    virtual_mic_.mic->close();
    fall_back(*gone);
  }
}

}  // namespace sb
