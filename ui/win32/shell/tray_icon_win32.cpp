#include "ui/win32/shell/tray_icon_win32.h"

#include <cstdint>
#include <cwchar>

#include "ui/win32/main_window.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

constexpr UINT kTrayCallback = WM_APP + 0x40;
constexpr UINT kTrayId = 1;

// The top byte is widened to unsigned before the shift, because a value of 128 or more shifted by
// 24 would not fit a signed int.
std::uint32_t read32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t read16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Icon directory: reserved 0, type 1, count; then 16-byte entries: width
// (0 = 256), height, colours, reserved, planes, bits, then the image's byte
// length and file offset.
constexpr size_t kHeader = 6, kEntry = 16;

// The caller must have checked that the whole 16-byte entry lies in the bytes. Subtracting the
// offset, rather than adding it to the length, keeps huge values from wrapping round: with 1000
// bytes and offset 900, a length up to 100 passes.
bool image_in_file(std::span<const unsigned char> bytes, size_t entry) {
  const std::uint32_t length = read32(&bytes[entry + 8]);
  const std::uint32_t offset = read32(&bytes[entry + 12]);
  return length != 0 && offset <= bytes.size() && length <= bytes.size() - offset;
}

}  // namespace

int icon_image_for_size(std::span<const unsigned char> bytes, int size) {
  if (bytes.size() < kHeader) return -1;
  const int count = read16(&bytes[4]);
  if (read16(&bytes[0]) != 0 || read16(&bytes[2]) != 1 || count == 0) return -1;
  if (bytes.size() < kHeader + kEntry * static_cast<size_t>(count)) return -1;
  int best = -1, best_width = 0;
  for (int i = 0; i < count; ++i) {
    const size_t entry = kHeader + kEntry * static_cast<size_t>(i);
    if (!image_in_file(bytes, entry)) continue;
    const int width = bytes[entry] == 0 ? 256 : bytes[entry];
    const bool fits = width >= size, best_fits = best_width >= size;
    // For size 24 and widths 16, 48, 32: 16 is taken as the first, 48 replaces it because it fits,
    // and 32 replaces 48 as the closer fit. The strict comparisons keep the earlier entry on a
    // tie.
    const bool better = best < 0 || (fits && (!best_fits || width < best_width)) ||
                        (!fits && !best_fits && width > best_width);
    if (better) {
      best = i;
      best_width = width;
    }
  }
  return best;
}

HICON icon_from_ico_bytes(std::span<const unsigned char> bytes, int size) {
  const int image_index = icon_image_for_size(bytes, size);
  if (image_index < 0) return nullptr;
  const size_t entry = kHeader + kEntry * static_cast<size_t>(image_index);
  const std::uint32_t length = read32(&bytes[entry + 8]);
  const std::uint32_t offset = read32(&bytes[entry + 12]);
  // CreateIconFromResourceEx reads but does not write the image.
  auto* image = const_cast<PBYTE>(bytes.data() + offset);
  return CreateIconFromResourceEx(image, length, TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
}

int tray_event_kind(UINT mouse_message) {
  switch (mouse_message) {
    case WM_LBUTTONUP: return 1;
    case WM_LBUTTONDBLCLK: return 2;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: return 3;
    default: return 0;
  }
}

TrayIcon::TrayIcon(MainWindow& window, std::function<void(int)> on_event, ShellNotify shell_notify,
                   UINT retry_ms)
    : window_(window),
      on_event_(std::move(on_event)),
      shell_notify_(shell_notify),
      retry_ms_(retry_ms) {
  window_.on_message(kTrayCallback, [this](WPARAM, LPARAM lparam) -> LRESULT {
    const int kind = tray_event_kind(static_cast<UINT>(LOWORD(lparam)));
    if (kind != 0 && on_event_) on_event_(kind);
    return 0;
  });
  // Explorer started or restarted: the notification area is new and empty.
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  if (taskbar_created != 0) {
    window_.on_message(taskbar_created, [this](WPARAM, LPARAM) -> LRESULT {
      shown_ = false;
      if (wanted_) add();
      return 0;
    });
    // Explorer runs at a lower integrity level than a board run as
    // administrator, whose window would not get the broadcast otherwise.
    // Windows 7's; looked up.
    using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    static const auto filter = reinterpret_cast<Filter>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
    if (filter != nullptr) filter(window_.hwnd(), taskbar_created, kAllow, nullptr);
  }
  window_.on_destroy([this] { remove(); });
}

TrayIcon::~TrayIcon() {
  remove();
  if (icon_ != nullptr) DestroyIcon(icon_);
}

bool TrayIcon::notify(DWORD action) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_.hwnd();
  data.uID = kTrayId;
  if (action != NIM_DELETE) {
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = kTrayCallback;
    data.hIcon = icon_;
    wcsncpy(data.szTip, tooltip_.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
  }
  return shell_notify_(action, &data) != FALSE;
}

bool TrayIcon::balloon(const std::string& title_utf8, const std::string& text_utf8) {
  if (!shown_) return false;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_.hwnd();
  data.uID = kTrayId;
  data.uFlags = NIF_INFO;
  data.dwInfoFlags = NIIF_WARNING;
  const std::wstring title = widen(title_utf8), text = widen(text_utf8);
  wcsncpy(data.szInfoTitle, title.c_str(),
          sizeof data.szInfoTitle / sizeof data.szInfoTitle[0] - 1);
  wcsncpy(data.szInfo, text.c_str(), sizeof data.szInfo / sizeof data.szInfo[0] - 1);
  return shell_notify_(NIM_MODIFY, &data) != FALSE;
}

void TrayIcon::add() {
  // An add that timed out may still have added the icon: then it can be
  // changed, and is there.
  shown_ = notify(NIM_ADD) || notify(NIM_MODIFY);
  if (shown_) {
    stop_retrying();
  } else if (!retrying_) {
    // The timer's id is this icon, which its callback is handed.
    retrying_ = SetTimer(window_.hwnd(), reinterpret_cast<UINT_PTR>(this), retry_ms_,
                         &TrayIcon::retry_tick) != 0;
  }
}

void CALLBACK TrayIcon::retry_tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto* self = reinterpret_cast<TrayIcon*>(id);
  if (self->wanted_ && !self->shown_) self->add();
  if (!self->wanted_ || self->shown_) self->stop_retrying();
}

void TrayIcon::stop_retrying() {
  if (!retrying_) return;
  KillTimer(window_.hwnd(), reinterpret_cast<UINT_PTR>(this));
  retrying_ = false;
}

void TrayIcon::set(std::span<const unsigned char> ico_bytes, const std::string& tooltip_utf8) {
  // The notification area is the taskbar's, on the primary monitor: the
  // small-icon size at the system DPI (24 pixels at 144 dpi), which a
  // DPI-aware process is told.
  HICON icon = icon_from_ico_bytes(ico_bytes, GetSystemMetrics(SM_CXSMICON));
  if (icon == nullptr) {
    remove();
    return;
  }
  if (icon_ != nullptr) DestroyIcon(icon_);
  icon_ = icon;
  tooltip_ = widen(tooltip_utf8);
  wanted_ = true;
  if (!shown_ || !notify(NIM_MODIFY)) add();
}

void TrayIcon::remove() {
  wanted_ = false;
  stop_retrying();
  if (!shown_) return;
  notify(NIM_DELETE);
  shown_ = false;
}

}  // namespace sb
