#include "app/win32/fatal_box_win32.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace sb {

void Win32FatalBox::show(const std::string& text) {
  ::MessageBoxW(nullptr, win32::widen(text).c_str(), win32::widen(kFatalErrorTitle).c_str(),
                MB_ICONSTOP | MB_OK);
  end_process_after_fatal_error();
}

}  // namespace sb
