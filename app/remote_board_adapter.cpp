#include "app/remote_board_adapter.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace sb {
namespace {

constexpr std::string_view kSoundButtonPrefix = "按钮";
constexpr const char* kStopButton = "超级按钮1";

// N of a row named 按钮N, or 0.
int button_number(const ControlRow& row) {
  const std::string_view name = row.name;
  if (!name.starts_with(kSoundButtonPrefix)) return 0;
  const std::string_view digits = name.substr(kSoundButtonPrefix.size());
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::atoi(std::string(digits).c_str());
}

bool is_sound_button(const ControlRow& row) {
  return row.binding == Binding::play_clip && !row.clip.empty() && button_number(row) > 0;
}

std::string without_blanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

}  // namespace

std::vector<RemoteButton> remote_buttons_of(const std::vector<ControlRow>& table) {
  std::vector<RemoteButton> buttons;
  for (const ControlRow& row : table) {
    if (is_sound_button(row)) buttons.push_back({button_number(row), row.page + 1, row.text});
  }
  return buttons;
}

std::vector<std::string> remote_page_titles_of(const std::vector<TabPageRow>& pages,
                                               const std::vector<RemoteButton>& buttons) {
  int last = 0;
  for (const RemoteButton& b : buttons) last = std::max(last, b.page);
  std::vector<std::string> titles;
  for (int page = 1; page <= last && page <= static_cast<int>(pages.size()); ++page)
    titles.push_back(without_blanks(pages[static_cast<std::size_t>(page - 1)].header));
  return titles;
}

RemoteBoardAdapter::RemoteBoardAdapter(const FormHandlers& handlers, UiHandOver& ui,
                                       std::function<void(int)> set_window_slider)
    : handlers_(handlers),
      ui_(ui),
      set_window_slider_(std::move(set_window_slider)),
      buttons_(remote_buttons_of(form_table())),
      page_titles_(remote_page_titles_of(tab_pages(), buttons_)) {
  for (const ControlRow& row : form_table()) {
    if (is_sound_button(row)) {
      const auto n = static_cast<std::size_t>(button_number(row));
      if (clicks_.size() <= n) clicks_.resize(n + 1);
      clicks_[n] = click_of(row, handlers_);
    }
  }
  if (const ControlRow* stop = form_row(kStopButton)) stop_click_ = click_of(*stop, handlers_);
}

bool RemoteBoardAdapter::play_button(int number) {
  if (number <= 0 || static_cast<std::size_t>(number) >= clicks_.size()) return false;
  const std::function<void()>& click = clicks_[static_cast<std::size_t>(number)];
  if (!click) return false;
  click();  // Playback's play_clip, a unit under its mutex, as a hotkey runs it
  return true;
}

void RemoteBoardAdapter::stop() {
  if (stop_click_) stop_click_();
}

void RemoteBoardAdapter::set_slider_position(int position) {
  position = std::clamp(position, kRemoteSliderMin, kRemoteSliderMax);
  slider_.store(position);
  ui_.run([this, position] {
    if (set_window_slider_) set_window_slider_(position);
    if (handlers_.volume_changed) handlers_.volume_changed(position);
    slider_moved(position);
  });
}

void RemoteBoardAdapter::slider_moved(int position) {
  slider_.store(position);
  tell_watcher();
}

void RemoteBoardAdapter::watch(RemoteBoardWatcher* watcher) {
  std::lock_guard lock(watcher_mutex_);
  watcher_ = watcher;
}

void RemoteBoardAdapter::tell_watcher() {
  std::lock_guard lock(watcher_mutex_);
  if (watcher_ != nullptr) watcher_->board_changed();
}

}  // namespace sb
