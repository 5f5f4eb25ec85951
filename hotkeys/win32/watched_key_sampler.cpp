#include "hotkeys/win32/watched_key_sampler.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "hotkeys/win32/timer_resolution_win32.h"

namespace sb {
namespace {

constexpr UINT kWakeMessage = WM_APP + 0x2B;
constexpr wchar_t kWindowClass[] = L"SbHotkeyWatcher";

}  // namespace

// The period is at least 1 ms, since Sleep(0) would let the watcher spin. The event starts unset
// and resets itself when a wait takes it.
WatchedKeySampler::WatchedKeySampler(AsyncKeySampler::KeyStateQuery query, int period_ms)
    : sampler_(query),
      query_(query),
      period_(std::chrono::milliseconds(std::max(1, period_ms))),
      codes_(sampler_.codes()),
      rest_begun_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WatchedKeySampler::~WatchedKeySampler() {
  // The flag goes first so that the woken watcher sees it. The join precedes the clean-up because
  // the watcher uses both the window and the event.
  stop_ = true;
  if (rest_begun_ != nullptr) SetEvent(rest_begun_);
  if (thread_.joinable()) thread_.join();
  if (window_ != nullptr) DestroyWindow(window_);
  if (rest_begun_ != nullptr) CloseHandle(rest_begun_);
}

void WatchedKeySampler::sampling_paused(bool paused) {
  // Set before the event: a watcher woken while the flag was still false would use up the signal
  // and wait through the whole rest.
  resting_ = paused;
  if (paused && rest_begun_ != nullptr) SetEvent(rest_begun_);
}

void WatchedKeySampler::watch(std::span<const std::uint8_t> codes) {
  sampler_.watch(codes);
  std::lock_guard lock(mutex_);
  codes_ = sampler_.codes();  // the watcher asks what the tick asks
}

void WatchedKeySampler::sample(KeyStateSnapshot& out) {
  sampler_.sample(out);
  std::vector<std::uint8_t> seen;
  {
    std::lock_guard lock(mutex_);
    // The swap empties the store, so a held press is added to one sample only.
    seen.swap(seen_down_);
  }
  for (const std::uint8_t code : seen)
    out[code] = static_cast<std::int16_t>(out[code] | kKeyDownWord);
}

void WatchedKeySampler::watch_changes(std::function<void()> on_change) {
  on_change_ = std::move(on_change);
  if (!watching_) watching_ = start_watcher();
}

bool WatchedKeySampler::start_watcher() {
  if (rest_begun_ == nullptr) {
    std::fprintf(stderr,
                 "hotkeys: no event for the key watcher (error %lu); the poll keeps ticking\n",
                 GetLastError());
    return false;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);  // a second sampler of a test process finds it registered
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                            nullptr);
  if (window_ == nullptr) {
    std::fprintf(stderr,
                 "hotkeys: no window for the key watcher (error %lu); the poll keeps ticking\n",
                 GetLastError());
    return false;
  }
  // Set before the thread starts, so that the first wake already finds its sampler.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  try {
    thread_ = std::thread([this] { watcher(); });
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "hotkeys: no thread for the key watcher (%s); the poll keeps ticking\n",
                 e.what());
    DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  return true;
}

void WatchedKeySampler::watcher() {
  // The rest lasts for hours: it never raises the system's timer rate (see
  // PeriodSleeper for the period it keeps).
  PeriodSleeper sleeper(period_);
  std::vector<std::uint8_t> codes, down;
  while (!stop_) {
    // The UI thread samples by itself while its ticks run. (The flag, not
    // the event, is asked each period: under Wine every wait is a request
    // to its server.)
    if (!resting_) {
      if (WaitForSingleObject(rest_begun_, INFINITE) != WAIT_OBJECT_0) break;
      continue;
    }
    sleeper.sleep();
    if (stop_ || !resting_) continue;
    {
      std::lock_guard lock(mutex_);
      if (wake_posted_) continue;
      codes = codes_;
    }
    down.clear();
    for (const std::uint8_t code : codes) {
      if (key_down(static_cast<std::int16_t>(query_(code)))) down.push_back(code);
    }
    if (down.empty()) continue;
    std::lock_guard lock(mutex_);
    seen_down_ = down;
    wake_posted_ = PostMessageW(window_, kWakeMessage, 0, 0) != FALSE;
  }
}

LRESULT CALLBACK WatchedKeySampler::window_proc(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  auto* self = reinterpret_cast<WatchedKeySampler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == kWakeMessage && self != nullptr) {
    // Cleared only after the listener's sample, so that the watcher posts
    // no second wake for the press this one handles.
    if (self->on_change_) self->on_change_();
    // Locked only after the listener has run, because sample() takes the same mutex and one thread
    // cannot lock a std::mutex twice.
    std::lock_guard lock(self->mutex_);
    self->wake_posted_ = false;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace sb
