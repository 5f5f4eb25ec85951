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

// The virtual microphone's own outputs: never offered as system outputs.
bool is_virtual_mic_part(const std::string& name) { return virtual_mic::is_our_output(name); }

// An opened output the engine lists only because it is gone for now.
bool is_gone(const ListedOutput& listed) {
  return (listed.flags & SB_ENGINE_DEVICE_INIT) != 0 &&
         (listed.flags & SB_ENGINE_DEVICE_ENABLED) == 0;
}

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

std::string missing_output_line(const std::string& name) {
  return "所选输出“" + name + "”已断开，正在用默认输出播放";
}

std::string missing_output_item(const std::string& name) { return name + "（已断开）"; }

bool OutputDeviceSelector::Entry::same_place(const Entry& other) const {
  if (kind != other.kind) return false;
  if (kind == Kind::missing) return output == other.output;
  if (kind == Kind::virtual_mic) return true;
  // Devices from 2 on are outputs, known by their names; below, numbers.
  if (number < 2 || other.number < 2) return number == other.number;
  return output == other.output;
}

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
                                           VirtualMicHookup virtual_mic,
                                           std::function<void(const Notice&)> output_notice)
    : engine_(engine),
      platform_(platform),
      list_(list),
      settings_file_(std::move(settings_file)),
      window_(window),
      virtual_mic_(std::move(virtual_mic)),
      output_notice_(std::move(output_notice)) {}

void OutputDeviceSelector::init_engine(std::int32_t device) {
  engine_.Init(device, kOutputRate, 0, window_, nullptr);
}

void OutputDeviceSelector::fill_device_list(DeviceInfo& record) {
  // The worker's first look at the server, which started with the board.
  constexpr auto kServerPatience = std::chrono::seconds(1);
  const bool offer =
      virtual_mic_.keeper != nullptr && virtual_mic_.keeper->offered(kServerPatience);
  std::lock_guard lock(listing_mutex_);
  // Device n belongs at position n - 1, clamped to the end of the list. Numbers
  // rise and each adds at most one item, so the list never holds more than
  // n - 1 items here: that position is always the end, and appending is exact.
  std::vector<std::string> named;  // outputs so far, for the places of twins
  for (int n = 1; n <= kHighestDeviceNumber; ++n) {
    if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) != 0) {
      const std::string name = record.name ? record.name : "";
      last_listing_.push_back({n, name, record.flags});
      // A board before this one may have left the microphone's own sinks.
      if (n >= 2 && is_virtual_mic_part(name)) continue;
      list_.add_item(name, n);
      Entry entry{Entry::Kind::device, n, {}, name, n};
      if (n >= 2) {
        entry.output = {name, static_cast<int>(std::count(named.begin(), named.end(), name))};
        named.push_back(name);
      }
      items_.push_back(std::move(entry));
    }
  }
  if (offer) {
    list_.add_item(kVirtualMicLabel, kVirtualMicItem);
    items_.push_back({Entry::Kind::virtual_mic, 0, {}, kVirtualMicLabel, kVirtualMicItem});
  }
}

int OutputDeviceSelector::virtual_mic_position() const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == Entry::Kind::virtual_mic) return static_cast<int>(i);
  }
  return -1;
}

void OutputDeviceSelector::open_output_device() {
  const StoredOutput stored = parse_stored_output(
      read_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey, ""));
  std::lock_guard lock(listing_mutex_);
  ++generation_;
  if (virtual_mic_position() >= 0 && stored.kind == StoredOutput::Kind::virtual_mic) {
    want_ = Want::virtual_mic;
    use_virtual_mic();
    list_.set_current_item(virtual_mic_position());
    return;
  }
  // Another pick: a microphone a board before this one left goes.
  if (virtual_mic_.keeper != nullptr) virtual_mic_.keeper->want(false);
  if (stored.kind == StoredOutput::Kind::named) {
    want_ = Want::named;
    output_ = stored.output;
    open_named();
    show(last_listing_, std::nullopt);
    return;
  }
  if (stored.kind == StoredOutput::Kind::nothing) {
    init_engine(kDefaultDevice);
    select_output(0);
    return;
  }
  // A number; the virtual microphone where there is none reads as its
  // number, the default output's.
  const std::int32_t n = stored.kind == StoredOutput::Kind::number ? stored.number : 1;
  init_engine(n);
  // The item of device n; the microphone's own sinks are not listed, so it
  // may stand before position n - 1.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == Entry::Kind::device && items_[i].number == n) {
      list_.set_current_item(static_cast<int>(i));
      return;
    }
  }
  // n - 1 in 64 bits: the lowest 32-bit number must not wrap to the highest.
  const std::int64_t position = std::int64_t{n} - 1;
  select_output(static_cast<int>(std::max<std::int64_t>(position, -1)));
}

void OutputDeviceSelector::select_output(int position) {
  // The list clamps to its last item; for a device number that item is the
  // last system output, never the virtual microphone's entry after it.
  const int mic = virtual_mic_position();
  if (mic >= 0 && position >= mic) position = mic - 1;
  list_.set_current_item(position);
}

Status OutputDeviceSelector::switch_output_device(std::optional<int> picked) {
  std::lock_guard lock(listing_mutex_);
  ++generation_;
  engine_.Free();
  if (virtual_mic_.keeper != nullptr && picked == kVirtualMicItem) {
    want_ = Want::virtual_mic;
    standing_in_ = false;
    tell_missing(std::nullopt);
    use_virtual_mic();
    return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                                kVirtualMicSetting);
  }
  if (want_ == Want::virtual_mic) {
    engine_on_set_ = 0;
    virtual_mic_.keeper->want(false);
    tell({});
  }
  const Entry* entry = nullptr;
  for (const Entry& item : items_) {
    if (picked && item.value == *picked && item.kind != Entry::Kind::virtual_mic) entry = &item;
  }
  if (entry != nullptr && (entry->kind == Entry::Kind::missing || entry->number >= 2)) {
    want_ = Want::named;
    output_ = entry->output;
    open_named();
    show(last_listing_, std::nullopt);
    return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                                stored_output_text(output_));
  }
  want_ = Want::number;
  standing_in_ = false;
  tell_missing(std::nullopt);
  const int device = picked.value_or(kDefaultDevice);
  init_engine(device);
  return write_profile_string(platform_, settings_file_, kSettingsSection, kDeviceKey,
                              std::to_string(device));
}

void OutputDeviceSelector::open_named() {
  // The engine numbers outputs by its last listing, which nothing takes
  // while the lock is held: a number read now is the number Init takes.
  std::optional<std::int32_t> device;
  DeviceInfo record{};
  int seen = 0;
  for (int n = 2; n <= kHighestDeviceNumber && !device; ++n) {
    if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) == 0) continue;
    const ListedOutput listed{n, record.name ? record.name : "", record.flags};
    if (listed.name == output_.name && !is_gone(listed) && seen++ == output_.occurrence) device = n;
  }
  standing_in_ = !device || engine_.Init(*device, kOutputRate, 0, window_, nullptr) == 0;
  if (standing_in_) init_engine(kDefaultDevice);
}

OutputListing OutputDeviceSelector::take_listing() {
  std::lock_guard lock(listing_mutex_);
  OutputListing listing{generation_.load(), {}};
  DeviceInfo record{};
  for (int n = 1; n <= kHighestDeviceNumber; ++n) {
    if (engine_.GetDeviceInfo(static_cast<std::uint32_t>(n), &record) != 0)
      listing.outputs.push_back({n, record.name ? record.name : "", record.flags});
  }
  return listing;
}

void OutputDeviceSelector::follow_listing(const OutputListing& listing) {
  if (listing.generation != generation_.load()) return;  // a pick came since
  // Without device 1 the engine could not list at all (no sound server for
  // now): that says nothing about the outputs.
  if (listing.outputs.empty() || listing.outputs.front().number != 1) return;
  if (want_ == Want::named && standing_in_) {
    int seen = 0;
    for (const ListedOutput& listed : listing.outputs) {
      if (listed.number < 2 || listed.name != output_.name || is_gone(listed)) continue;
      if (seen++ != output_.occurrence) continue;
      // Back: it plays again (a clip on the default output stops).
      std::lock_guard lock(listing_mutex_);
      ++generation_;
      engine_.Free();
      open_named();
      break;
    }
  }
  std::optional<OutputName> gone;
  if (want_ != Want::virtual_mic) {
    std::vector<std::string> named;
    for (const ListedOutput& listed : listing.outputs) {
      if (listed.number < 2) continue;
      const int occurrence = static_cast<int>(std::count(named.begin(), named.end(), listed.name));
      if (is_gone(listed)) gone = OutputName{listed.name, occurrence};
      else named.push_back(listed.name);
    }
  }
  show(listing.outputs, gone);
}

void OutputDeviceSelector::show(const std::vector<ListedOutput>& outputs,
                                const std::optional<OutputName>& engine_gone) {
  last_listing_ = outputs;
  // What the current item stands for, to find it again: the list's, or
  // the one that went with its output (a server restarting lists a few
  // outputs for a moment).
  const int current = list_.current_item();
  std::optional<Entry> was = current_was_;
  if (current >= 0 && current < static_cast<int>(items_.size()))
    was = items_[static_cast<std::size_t>(current)];

  std::vector<Entry> wanted;
  std::vector<std::string> named;
  for (const ListedOutput& listed : outputs) {
    if (is_gone(listed) || is_virtual_mic_part(listed.name)) continue;
    Entry entry{Entry::Kind::device, listed.number, {}, listed.name, listed.number};
    if (listed.number >= 2) {
      entry.output = {listed.name,
                      static_cast<int>(std::count(named.begin(), named.end(), listed.name))};
      named.push_back(listed.name);
    }
    wanted.push_back(std::move(entry));
  }
  std::optional<OutputName> gone = engine_gone;
  if (want_ == Want::named && standing_in_) gone = output_;
  if (gone) {
    wanted.push_back(
        {Entry::Kind::missing, 0, *gone, missing_output_item(gone->name), kMissingOutputItem});
  }
  if (virtual_mic_position() >= 0) {
    wanted.push_back({Entry::Kind::virtual_mic, 0, {}, kVirtualMicLabel, kVirtualMicItem});
  }

  int now = -1;
  const auto place_of = [&wanted](const auto& is_it) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (is_it(wanted[i])) return static_cast<int>(i);
    }
    return -1;
  };
  if (want_ == Want::virtual_mic) {
    now = place_of([](const Entry& e) { return e.kind == Entry::Kind::virtual_mic; });
  } else if (gone) {
    now = place_of([](const Entry& e) { return e.kind == Entry::Kind::missing; });
  } else if (want_ == Want::named) {
    now = place_of([this](const Entry& e) {
      return e.kind == Entry::Kind::device && e.number >= 2 && e.output == output_;
    });
  }
  if (now < 0 && was) now = place_of([&was](const Entry& e) { return e.same_place(*was); });
  bring_list_to(wanted);
  list_.set_current_item(now);
  current_was_ = now >= 0 ? std::optional<Entry>(wanted[static_cast<std::size_t>(now)]) : was;
  tell_missing(gone);
}

void OutputDeviceSelector::bring_list_to(const std::vector<Entry>& wanted) {
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // An item that stays keeps its place in the list: those before it that
    // went are removed, one that came is put in.
    std::size_t found = i;
    while (found < items_.size() && !items_[found].same_place(wanted[i])) ++found;
    if (found == items_.size()) {
      list_.insert_item(static_cast<int>(i), wanted[i].text, wanted[i].value);
      items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), wanted[i]);
      continue;
    }
    for (; found > i; --found) {
      list_.remove_item(static_cast<int>(i));
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (items_[i].text != wanted[i].text || items_[i].value != wanted[i].value)
      list_.set_item(static_cast<int>(i), wanted[i].text, wanted[i].value);
    items_[i] = wanted[i];
  }
  while (items_.size() > wanted.size()) {
    list_.remove_item(static_cast<int>(items_.size()) - 1);
    items_.pop_back();
  }
}

void OutputDeviceSelector::tell_missing(const std::optional<OutputName>& gone) {
  const std::string name = gone ? gone->name : std::string();
  if (name == missing_told_) return;
  missing_told_ = name;
  if (!output_notice_) return;
  if (!gone) {
    output_notice_({});
    return;
  }
  output_notice_({missing_output_line(name),
                  "The picked output \"" + name +
                      "\" is not there now: the default output plays until it is back."});
}

void OutputDeviceSelector::use_virtual_mic() {
  // The default output plays until the keeper says the microphone is live.
  engine_on_set_ = 0;
  init_engine(kDefaultDevice);
  virtual_mic_.keeper->want(true);
}

void OutputDeviceSelector::virtual_mic_changed(const MicReport& report) {
  // The keeper has been told to take it down.
  if (want_ != Want::virtual_mic) return;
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
