// 组合框1, the drop-down list of output devices (pick only, no typing). Each
// item carries a 32-bit value. The dropped list is at least 160 pixels tall,
// however few items it holds.
//
// The user's confirmed choice reaches the window as CBN_SELENDOK, which the
// window hands on through its message queue (so the handler runs after the
// list has closed). Setting the current item from code sends nothing.
// UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

namespace sb {

class DeviceList {
 public:
  static constexpr int kMinDroppedHeight = 160;
  // The XP look's 1-pixel frame of the list box.
  static constexpr COLORREF kStyledFrame = RGB(198, 197, 215);
  // Posted to the list by its parent on CBN_DROPDOWN: grows the dropped
  // list to the minimum height once it is shown.
  static constexpr UINT kGrowDroppedList = WM_APP + 0x31;

  explicit DeviceList(HWND combo);
  HWND hwnd() const { return combo_; }

  void add_item(const std::string& utf8, int value);
  // From code, as the outputs come and go; none of them sends CBN_SELENDOK.
  // An item put in before the current one, or the current one removed,
  // moves the current item as a list does: the caller sets it again.
  void insert_item(int position, const std::string& utf8, int value);
  void remove_item(int position);
  void set_item(int position, const std::string& utf8, int value);
  // Beyond the last selects the last; -1 or below, or an empty list, none.
  void set_current_item(int position);
  int current_item() const;
  std::optional<int> current_value() const;
  int item_count() const;
  std::string item_text(int index) const;
  // Draws the styled frame from now on.
  void set_styled(bool styled);

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND combo_;
  bool styled_ = false;
};

}  // namespace sb
