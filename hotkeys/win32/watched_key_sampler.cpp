#include "hotkeys/win32/watched_key_sampler.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace sb {
namespace {

constexpr UINT kWakeMessage = WM_APP + 0x2B;
constexpr wchar_t kWindowClass[] = L"SbHotkeyWatcher";

std::int64_t now_ticks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

WatchedKeySampler::WatchedKeySampler(AsyncKeySampler::KeyStateQuery query, int period_ms)
    : sampler_(query),
      query_(query),
      period_(std::chrono::milliseconds(std::max(1, period_ms))) {
  codes_.reserve(255);
  for (int code = 1; code <= 255; ++code) codes_.push_back(static_cast<std::uint8_t>(code));
}

WatchedKeySampler::~WatchedKeySampler() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (window_ != nullptr) DestroyWindow(window_);
}

void WatchedKeySampler::watch(std::span<const std::uint8_t> codes) {
  sampler_.watch(codes);
  std::vector<std::uint8_t> sorted(codes.begin(), codes.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  sorted.erase(std::remove(sorted.begin(), sorted.end(), std::uint8_t{0}), sorted.end());
  std::lock_guard lock(mutex_);
  codes_ = std::move(sorted);
}

void WatchedKeySampler::sample(KeyStateSnapshot& out) {
  sampler_.sample(out);
  std::vector<std::uint8_t> seen;
  {
    std::lock_guard lock(mutex_);
    seen.swap(seen_down_);
    last_sample_ = now_ticks();
  }
  for (const std::uint8_t code : seen) out[code] = static_cast<std::int16_t>(out[code] | kKeyDownWord);
}

void WatchedKeySampler::watch_changes(std::function<void()> on_change) {
  on_change_ = std::move(on_change);
  if (!watching_) watching_ = start_watcher();
}

bool WatchedKeySampler::start_watcher() {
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
    std::fprintf(stderr, "hotkeys: no window for the key watcher (error %lu); the poll keeps ticking\n",
                 GetLastError());
    return false;
  }
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  last_sample_ = now_ticks();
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
  // Sleep's default granularity (15.6 ms) would stretch the period.
  const bool raised = timeBeginPeriod(1) == TIMERR_NOERROR;
  const auto period_ticks = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period_).count();
  std::vector<std::uint8_t> codes, down;
  while (!stop_) {
    Sleep(static_cast<DWORD>(period_.count()));
    // The UI thread samples by itself while its ticks run.
    if (now_ticks() - last_sample_ < period_ticks * 3 / 2) continue;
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
  if (raised) timeEndPeriod(1);
}

LRESULT CALLBACK WatchedKeySampler::window_proc(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  auto* self = reinterpret_cast<WatchedKeySampler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == kWakeMessage && self != nullptr) {
    // Cleared only after the listener's sample, so that the watcher posts
    // no second wake for the press this one handles.
    if (self->on_change_) self->on_change_();
    std::lock_guard lock(self->mutex_);
    self->wake_posted_ = false;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace sb
