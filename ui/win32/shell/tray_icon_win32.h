// The main window's notification-area icon (Shell_NotifyIconW).
//
// Set once during window creation from the icon file's bytes with the
// tooltip; clicks on it arrive as the window's callback message and are
// passed on as tray event kinds (shell.h): left release 1, left double-click
// 2, right release 3. A middle click and pointer moves give nothing, and no
// menu ever opens. Removed when the window is destroyed, and added again
// when the taskbar is re-created.
//
// An add the shell refuses (an autostart before the notification area
// exists, an Explorer too busy to answer in time) is tried again every
// `retry` and at the next TaskbarCreated, until the icon is there, so a
// hidden board is never out of reach. A board run as administrator still
// hears TaskbarCreated from an Explorer that is not. UI thread only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <span>
#include <string>

namespace sb {

class MainWindow;

// Which image of a Windows icon file suits `size` pixels, as the shell
// chooses: the smallest at least that large, else the largest (ties: the
// first); -1 when the bytes hold no icon directory or no image that fits in
// them.
int icon_image_for_size(std::span<const unsigned char> bytes, int size);

// That image at `size` pixels; nullptr when the bytes hold no icon.
HICON icon_from_ico_bytes(std::span<const unsigned char> bytes, int size);

// The tray event kind of a notification's mouse message; 0 for none.
int tray_event_kind(UINT mouse_message);

class TrayIcon {
 public:
  // The shell's call (Shell_NotifyIconW; tests hand in one that refuses).
  using ShellNotify = BOOL(WINAPI*)(DWORD action, PNOTIFYICONDATAW data);
  static constexpr UINT kDefaultRetryMs = 3000;

  TrayIcon(MainWindow& window, std::function<void(int kind)> on_event,
           ShellNotify shell_notify = ::Shell_NotifyIconW, UINT retry_ms = kDefaultRetryMs);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The first call adds the icon with the tooltip, a later one replaces
  // both. Bytes that hold no icon add nothing (and remove a shown icon).
  void set(std::span<const unsigned char> ico_bytes, const std::string& tooltip_utf8);
  void remove();
  bool shown() const { return shown_; }
  // A balloon over the shown icon with a warning sign, `title` and `text`
  // (UTF-8; the shell cuts them at 63 and 255 characters). False when no
  // icon is shown or the shell refused it.
  bool balloon(const std::string& title_utf8, const std::string& text_utf8);

 private:
  static void CALLBACK retry_tick(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
  bool notify(DWORD action);
  // Adds the wanted icon; on refusal keeps the retry timer going.
  void add();
  void stop_retrying();

  MainWindow& window_;
  std::function<void(int)> on_event_;
  const ShellNotify shell_notify_;
  const UINT retry_ms_;
  HICON icon_ = nullptr;
  std::wstring tooltip_;
  bool wanted_ = false;  // set() holds an icon, shown or not yet
  bool shown_ = false;
  bool retrying_ = false;
};

}  // namespace sb
