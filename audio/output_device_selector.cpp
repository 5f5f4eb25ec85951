#include "audio/output_device_selector.h"

#include <algorithm>
#include <limits>
#include <string>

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

OutputDeviceSelector::OutputDeviceSelector(EngineApi& engine, Platform& platform,
                                           DeviceListPort& list,
                                           std::filesystem::path settings_file, void* window)
    : engine_(engine),
      platform_(platform),
      list_(list),
      settings_file_(std::move(settings_file)),
      window_(window) {}

void OutputDeviceSelector::init_engine(std::int32_t device) {
  engine_.Init(device, kOutputRate, 0, window_, nullptr);
}

void OutputDeviceSelector::fill_device_list(DeviceInfo& record) {
  // Device n belongs at position n - 1, clamped to the end of the list. Numbers
  // rise and each adds at most one item, so the list never holds more than
  // n - 1 items here: that position is always the end, and appending is exact.
  for (int n = 1; n <= kHighestDeviceNumber; ++n) {
    if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) != 0)
      list_.add_item(record.name ? record.name : "", n);
  }
}

void OutputDeviceSelector::open_output_device() {
  const std::string stored = read_profile_string(settings_file_, kSettingsSection, kDeviceKey, "");
  if (stored.empty()) {
    init_engine(kDefaultDevice);
    list_.set_current_item(0);
    return;
  }
  const std::int32_t n = parse_device_number(stored);
  init_engine(n);
  // n - 1 in 64 bits: the lowest 32-bit number must not wrap to the highest.
  const std::int64_t position = std::int64_t{n} - 1;
  list_.set_current_item(static_cast<int>(std::max<std::int64_t>(position, -1)));
}

Status OutputDeviceSelector::switch_output_device() {
  engine_.Free();
  init_engine(list_.current_value().value_or(kDefaultDevice));
  const int stored = list_.current_value().value_or(kDefaultDevice);
  return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                              std::to_string(stored));
}

}  // namespace sb
