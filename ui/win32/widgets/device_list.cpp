#include "ui/win32/widgets/device_list.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/win32/dpi.h"
#include "ui/win32/win32_text.h"

namespace sb {
DeviceList::DeviceList(HWND combo) : combo_(combo) {
  SetWindowSubclass(combo_, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void DeviceList::add_item(const std::string& utf8, int value) {
  const std::wstring text = widen(utf8);
  const LRESULT index =
      SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The value goes to the index that CB_ADDSTRING returned, which in a sorted list need not be the
  // last. A negative index is an error code, and then there is no item to attach it to.
  if (index >= 0) SendMessageW(combo_, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
}

void DeviceList::insert_item(int position, const std::string& utf8, int value) {
  const std::wstring text = widen(utf8);
  const LRESULT index = SendMessageW(combo_, CB_INSERTSTRING, static_cast<WPARAM>(position),
                                     reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0) SendMessageW(combo_, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
}

void DeviceList::remove_item(int position) {
  SendMessageW(combo_, CB_DELETESTRING, static_cast<WPARAM>(position), 0);
}

void DeviceList::set_item(int position, const std::string& utf8, int value) {
  // A combo box has no call to change an item's text: the item is put in
  // again, and the current one stays current.
  if (item_text(position) != utf8) {
    const bool current = current_item() == position;
    remove_item(position);
    insert_item(position, utf8, value);
    if (current) set_current_item(position);
    return;
  }
  SendMessageW(combo_, CB_SETITEMDATA, static_cast<WPARAM>(position), value);
}

void DeviceList::set_current_item(int position) {
  const int count = item_count();
  if (count == 0 || position < 0) {
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  // With three items, position 7 selects index 2.
  SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(std::min(position, count - 1)), 0);
}

int DeviceList::current_item() const {
  return static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
}

std::optional<int> DeviceList::current_value() const {
  const int index = current_item();
  // No selection comes back as CB_ERR (-1); nullopt keeps that apart from an item whose value
  // happens to be -1.
  if (index < 0) return std::nullopt;
  return static_cast<int>(SendMessageW(combo_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int DeviceList::item_count() const {
  return static_cast<int>(SendMessageW(combo_, CB_GETCOUNT, 0, 0));
}

std::string DeviceList::item_text(int index) const {
  const LRESULT length = SendMessageW(combo_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // An index outside the list makes the length query return CB_ERR, which gives an empty string.
  if (length < 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return narrow(text);
}

void DeviceList::set_styled(bool styled) {
  styled_ = styled;
  InvalidateRect(combo_, nullptr, TRUE);
}

LRESULT CALLBACK DeviceList::subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<DeviceList*>(data);
  switch (message) {
    case WM_PAINT: {
      // The combo paints itself first so that the frame lies on top. That also validates the
      // window, so the frame needs GetDC: BeginPaint would now clip everything away.
      const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
      if (self->styled_) {
        HDC dc = GetDC(hwnd);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH frame = CreateSolidBrush(kStyledFrame);
        FrameRect(dc, &r, frame);
        DeleteObject(frame);
        ReleaseDC(hwnd, dc);
      }
      return result;
    }
    case kGrowDroppedList: {
      // The list sizes itself to its items when it drops; make it tall
      // enough once it is shown.
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      if (GetComboBoxInfo(hwnd, &info) && info.hwndList != nullptr &&
          IsWindowVisible(info.hwndList)) {
        RECT r;
        GetWindowRect(info.hwndList, &r);
        const int least = scale_to_dpi(kMinDroppedHeight, window_dpi(hwnd));
        // The list only ever grows here; one that is already tall enough keeps its size, and a
        // resized one keeps its width and position.
        if (r.bottom - r.top < least) {
          SetWindowPos(info.hwndList, nullptr, 0, 0, r.right - r.left, least,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return 0;
    }
    // The last message the window gets, so the subclass is removed here; the message itself still
    // goes on down the chain.
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, subclass_proc, 1); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace sb
