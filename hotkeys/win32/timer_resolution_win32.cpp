#include "hotkeys/win32/timer_resolution_win32.h"

#include <utility>

#include "platform/win32/system_library.h"

namespace sb {
namespace {

using PeriodCall = UINT(WINAPI*)(UINT);
constexpr UINT kNoError = 0;  // TIMERR_NOERROR

PeriodCall winmm_call(const char* name) {
  static const HMODULE winmm = win32::load_system_library(L"winmm.dll");
  return win32::system_function<PeriodCall>(winmm, name);
}

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION: older systems refuse the flag.
constexpr DWORD kHighResolution = 0x00000002;

// Under Wine, Sleep keeps a 10 ms period by itself (its timers are the host
// system's), and every wait on a timer object is a request to its server,
// which would cost the rest more than the polls: Sleep there.
bool sleep_keeps_the_period() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

HANDLE high_resolution_timer() {
  if (sleep_keeps_the_period()) return nullptr;
  return ::CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
}

}  // namespace

TimerResolution& TimerResolution::system() {
  static auto* resolution = new TimerResolution(
      [] {
        const PeriodCall begin = winmm_call("timeBeginPeriod");
        return begin != nullptr && begin(1) == kNoError;
      },
      [] {
        if (const PeriodCall end = winmm_call("timeEndPeriod")) end(1);
      });
  return *resolution;
}

TimerResolution::TimerResolution(std::function<bool()> raise, std::function<void()> lower)
    : raise_(std::move(raise)), lower_(std::move(lower)) {}

void TimerResolution::hold() {
  std::lock_guard lock(mutex_);
  // A refused raise is asked again at the next first hold.
  if (holds_++ == 0) raised_ = raise_();
}

void TimerResolution::release() {
  std::lock_guard lock(mutex_);
  if (holds_ == 0) return;
  if (--holds_ == 0 && raised_) {
    lower_();
    raised_ = false;
  }
}

bool TimerResolution::raised() const {
  std::lock_guard lock(mutex_);
  return raised_;
}

PeriodSleeper::PeriodSleeper(std::chrono::milliseconds period)
    : period_(period), timer_(high_resolution_timer()) {}

PeriodSleeper::~PeriodSleeper() {
  if (timer_ != nullptr) ::CloseHandle(timer_);
}

void PeriodSleeper::sleep() {
  if (timer_ != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(period_.count()) * 10000;  // relative, in 100 ns
    if (::SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) &&
        ::WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0)
      return;
  }
  ::Sleep(static_cast<DWORD>(period_.count()));
}

}  // namespace sb
