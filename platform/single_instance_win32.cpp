#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "platform/win32/single_instance_win32.h"

#include <utility>

#include "platform/win32/wide_text.h"

namespace sb {
namespace {

// The knock: a message registered under a name of ours, posted to the
// holder's message-only window.
UINT knock_message(const std::wstring& name) {
  return RegisterWindowMessageW((name + L".come-forward").c_str());
}

// A holder run as administrator gets no posted message from a start that is
// not (the system drops messages that climb integrity levels) unless its
// window lets this one through. ChangeWindowMessageFilterEx is Windows 7's;
// looked up, so that a system without it keeps today's behaviour.
void let_knock_climb(HWND window, UINT message) {
  using Filter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
  static const auto filter = reinterpret_cast<Filter>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
  constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
  if (filter && window && message) filter(window, message, kAllow, nullptr);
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
    let_knock_climb(window_, message_);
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
  Win32SingleInstance(std::wstring name, win32::MutexMaker make)
      : name_(std::move(name)), make_(std::move(make)) {}

  std::unique_ptr<InstanceSeat> take_seat() override {
    // Local\: this desktop session's namespace. The mutex is never owned;
    // its existence is the seat, and it goes with the holder's last handle.
    const win32::MutexResult made = make_(L"Local\\" + name_);
    if (made.handle && made.error == ERROR_ALREADY_EXISTS) {
      CloseHandle(made.handle);
      return nullptr;
    }
    // A holder run as administrator made it with rights we lack.
    if (!made.handle && made.error == ERROR_ACCESS_DENIED) return nullptr;
    // No mutex for another reason (an object of another kind has the name):
    // run seatless rather than not at all.
    return std::make_unique<Win32Seat>(made.handle, name_);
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
  win32::MutexMaker make_;
};

}  // namespace

namespace win32 {

MutexResult create_session_mutex(const std::wstring& name) {
  MutexResult made;
  made.handle = CreateMutexW(nullptr, FALSE, name.c_str());
  made.error = GetLastError();
  return made;
}

std::unique_ptr<SingleInstance> single_instance(std::wstring name, MutexMaker make) {
  return std::make_unique<Win32SingleInstance>(std::move(name), std::move(make));
}

}  // namespace win32

std::unique_ptr<SingleInstance> platform_single_instance(const std::string& name,
                                                         const std::string& /*folder*/) {
  return win32::single_instance(win32::widen(name));
}

}  // namespace sb
