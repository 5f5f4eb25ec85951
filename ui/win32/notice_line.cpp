// MainWindow's notice line: a STATIC below the form's controls, wrapped to
// the window's width, with the details as its tooltip. The window grows by
// the line's height while it shows, as the Qt window does.
#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <stdexcept>

#include "ui/win32/win32_text.h"

namespace sb {
namespace {

constexpr int kNoticeMargin = 4;  // at 96 dpi, left, right and below

}  // namespace

void MainWindow::make_notice_line() {
  notice_brush_ = CreateSolidBrush(kNoticeFill);
  // SS_NOTIFY: the tooltip sees the mouse over it. Not a form control: it
  // has no row, no place in the Tab order and no handler.
  notice_ = CreateWindowExW(0, L"STATIC", L"",
                            WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL | SS_NOTIFY, 0, 0, 0,
                            0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (notice_ == nullptr) throw std::runtime_error("notice line");
}

// The tooltip is made with the first line shown: a board with nothing to
// say makes no tooltip window at start-up.
void MainWindow::make_notice_tip() {
  notice_tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (notice_tip_ != nullptr) {  // a line without a tooltip still says what matters
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(notice_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(notice_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void MainWindow::show_notice(std::string_view line, std::string_view details) {
  if (notice_ == nullptr) return;
  notice_text_ = widen(line);
  notice_details_ = widen(details);
  SetWindowTextW(notice_, notice_text_.c_str());
  if (notice_tip_ == nullptr && !notice_text_.empty()) make_notice_tip();
  if (notice_tip_ != nullptr) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(notice_);
    tool.lpszText = notice_details_.data();
    SendMessageW(notice_tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(notice_tip_, TTM_ACTIVATE, !notice_details_.empty(), 0);
  }
  lay_out_notice();
  size_client();
  ShowWindow(notice_, notice_text_.empty() ? SW_HIDE : SW_SHOWNA);
  InvalidateRect(notice_, nullptr, TRUE);
}

void MainWindow::lay_out_notice() {
  if (notice_ == nullptr) return;
  if (notice_text_.empty()) {
    notice_height_ = 0;
    return;
  }
  const HFONT font = font_for(FontSpec{});
  SendMessageW(notice_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const int margin = scaled(kNoticeMargin);
  const int width = scaled(kClientWidth) - 2 * margin;
  const int height = wrapped_text_height(notice_, font, notice_text_, width) + 2;
  SetWindowPos(notice_, nullptr, margin, scaled(kClientHeight), width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (notice_tip_ != nullptr) SendMessageW(notice_tip_, TTM_SETMAXTIPWIDTH, 0, width);
  notice_height_ = height + margin;
}

}  // namespace sb
