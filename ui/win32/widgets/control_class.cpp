/*
 * Builds a window class around the given procedure and registers it for the executable's module,
 * with unset fields left zero.
 */
#include "ui/win32/widgets/control_class.h"

namespace sb {

const wchar_t* register_control_class(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
  return name;
}

}  // namespace sb
