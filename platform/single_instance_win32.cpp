#include "platform/single_instance.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <utility>

#include "platform/win32/wide_text.h"

namespace sb {
namespace {

// The knock: a message registered under a name of ours, posted to the
// holder's message-only window.
UINT knock_message(const std::wstring& name) {
  return RegisterWindowMessageW((name + L".come-forward").c_str());
}

class Win32Seat final : public InstanceSeat {
 public:
  Win32Seat(HANDLE mutex, std::wstring name) : mutex_(mutex), name_(std::move(name)) {}

  ~Win32Seat() override {
    if (window_) DestroyWindow(window_);
    if (mutex_) CloseHandle(mutex_);
  }

  void listen(std::function<void()> knocked) override {
    if (!mutex_ || window_) return;
    knocked_ = std::move(knocked);
    message_ = knock_message(name_);
    const std::wstring window_class = name_ + L".instance";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Win32Seat::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = window_class.c_str();
    RegisterClassExW(&wc);  // a second seat of a test process finds it registered
    window_ = CreateWindowExW(0, window_class.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, this);
  }

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Seat*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && msg == self->message_ && msg != 0) {
      if (self->knocked_) self->knocked_();
      return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  HANDLE mutex_;
  std::wstring name_;
  HWND window_ = nullptr;
  UINT message_ = 0;
  std::function<void()> knocked_;
};

class Win32SingleInstance final : public SingleInstance {
 public:
  explicit Win32SingleInstance(std::wstring name) : name_(std::move(name)) {}

  std::unique_ptr<InstanceSeat> take_seat() override {
    // Local\: this desktop session's namespace. The mutex is never owned;
    // its existence is the seat, and it goes with the holder's last handle.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name_).c_str());
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(mutex);
      return nullptr;
    }
    // No mutex at all (no rights): run seatless rather than not at all.
    return std::make_unique<Win32Seat>(mutex, name_);
  }

  bool knock(std::chrono::milliseconds patience) override {
    const UINT message = knock_message(name_);
    const std::wstring window_class = name_ + L".instance";
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (HWND holder = FindWindowExW(HWND_MESSAGE, nullptr, window_class.c_str(), nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(holder, &pid);
        // We were just started by the user, so we may pass the foreground on.
        AllowSetForegroundWindow(pid);
        if (PostMessageW(holder, message, 0, 0)) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      Sleep(20);
    }
  }

 private:
  std::wstring name_;
};

}  // namespace

std::unique_ptr<SingleInstance> platform_single_instance(const std::string& name,
                                                         const std::string& /*folder*/) {
  return std::make_unique<Win32SingleInstance>(win32::widen(name));
}

}  // namespace sb
