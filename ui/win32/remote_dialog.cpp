#include "ui/win32/remote_dialog.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/win32/dpi.h"
#include "ui/win32/main_window.h"
#include "ui/win32/widgets/control_class.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

constexpr wchar_t kClassName[] = L"SbRemoteDialog";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// The layout at 96 dpi: one column, the code centred in it.
constexpr int kClientWidth = RemoteDialog::kCodeSide + 48;
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kSwitchHeight = 20;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 26;
constexpr int kQuietZone = 4;  // modules of white around the code, as readers need
enum : int { kSwitchId = 100, kAddressId, kProblemId, kHowToId, kRenewId };

HWND make_child(HWND parent, const wchar_t* window_class, DWORD style, int id,
                const std::wstring& text = {}) {
  HWND child = CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                               0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
  if (child == nullptr) throw std::runtime_error("remote dialog control");
  return child;
}

}  // namespace

RemoteDialog::RemoteDialog(RemotePanelActions actions, MainWindow& owner)
    : actions_(std::move(actions)), owner_(owner.hwnd()), dpi_(owner.dpi()) {
  static const bool registered = register_top_level_class(kClassName, window_proc);
  if (!registered) throw std::runtime_error("remote dialog class");
  const std::wstring title = widen(kRemoteDialogTitle);
  hwnd_ = CreateWindowExW(kExStyle, kClassName, title.c_str(), kStyle, 0, 0, 0, 0, owner_, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) throw std::runtime_error("remote dialog");
  try {
    switch_ = make_child(hwnd_, L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX, kSwitchId,
                         widen(kRemoteSwitchText));
    // Read-only text rather than a label: the host may copy the address.
    address_ = make_child(hwnd_, L"EDIT", ES_MULTILINE | ES_READONLY, kAddressId);
    problem_ = make_child(hwnd_, L"STATIC", SS_LEFT | SS_NOPREFIX, kProblemId);
    how_to_ = make_child(hwnd_, L"STATIC", SS_LEFT | SS_NOPREFIX, kHowToId, how_to_text_);
    renew_ =
        make_child(hwnd_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, kRenewId, widen(kRemoteRenewText));
  } catch (...) {
    DestroyWindow(hwnd_);  // no message reaches the object that was not made
    throw;
  }
  owner.route_dialog_keys(hwnd_);
  set_dpi(dpi_);
  place_beside_owner();
  // Beside the owner may be another monitor.
  set_dpi(window_dpi(hwnd_));
  open_again();
}

RemoteDialog::~RemoteDialog() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (font_ != nullptr) DeleteObject(font_);
}

void RemoteDialog::open_again() {
  if (hwnd_ == nullptr) return;
  if (actions_.view) show_view(actions_.view());
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetFocus(switch_);
}

RECT RemoteDialog::code_rect() const { return code_size_ > 0 ? code_ : RECT{}; }

void RemoteDialog::show_view(const RemotePanelView& view) {
  SendMessageW(switch_, BM_SETCHECK, view.on ? BST_CHECKED : BST_UNCHECKED, 0);
  address_text_ = widen(view.on ? view.address : std::string(kRemoteOffText));
  SetWindowTextW(address_, address_text_.c_str());
  const bool code = view.on && view.qr_size > 0 &&
                    view.qr_dark.size() == static_cast<size_t>(view.qr_size) * view.qr_size;
  code_size_ = code ? view.qr_size : 0;
  code_dark_ = code ? view.qr_dark : std::vector<bool>{};
  problem_text_ = widen(view.problem);
  SetWindowTextW(problem_, problem_text_.c_str());
  if (!view.on && GetFocus() == renew_) SetFocus(switch_);
  EnableWindow(renew_, view.on);
  // The problem line comes and goes: the dialog takes the height its lines need.
  lay_out();
}

void RemoteDialog::set_dpi(int dpi) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  // The new font first: a control never holds a deleted one.
  const HFONT old = font_;
  font_ = make_gui_font(dpi_);
  const HFONT font =
      font_ != nullptr ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (HWND control : {switch_, address_, problem_, how_to_, renew_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // After the font, which sets the edit's margins: the address lines up
  // with the other lines.
  SendMessageW(address_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  if (old != nullptr) DeleteObject(old);
  lay_out();
}

void RemoteDialog::lay_out() {
  const auto px = [this](int value) { return scale_to_dpi(value, dpi_); };
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(switch_, WM_GETFONT, 0, 0));
  const int width = px(kClientWidth), margin = px(kMargin), gap = px(kGap);
  const int inner = width - 2 * margin;
  const auto place = [](HWND control, int x, int y, int w, int h) {
    SetWindowPos(control, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  int y = margin;
  place(switch_, margin, y, inner, px(kSwitchHeight));
  y += px(kSwitchHeight) + gap;
  const int address = wrapped_text_height(address_, font, address_text_, inner) + 2;
  place(address_, margin, y, inner, address);
  y += address + gap;
  const int side = px(kCodeSide);
  code_ = RECT{(width - side) / 2, y, (width - side) / 2 + side, y + side};
  y += side + gap;
  if (!problem_text_.empty()) {
    const int problem = wrapped_text_height(problem_, font, problem_text_, inner);
    place(problem_, margin, y, inner, problem);
    y += problem + gap;
  }
  ShowWindow(problem_, problem_text_.empty() ? SW_HIDE : SW_SHOWNA);
  const int how_to = wrapped_text_height(how_to_, font, how_to_text_, inner);
  place(how_to_, margin, y, inner, how_to);
  y += how_to + gap;
  place(renew_, width - margin - px(kButtonWidth), y, px(kButtonWidth), px(kButtonHeight));
  y += px(kButtonHeight) + margin;
  size_window_for_client(hwnd_, width, y, kStyle, kExStyle, dpi_);
  // The controls too: one moved below the old bottom painted nothing there.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void RemoteDialog::place_beside_owner() {
  RECT owner{}, mine{};
  GetWindowRect(owner_, &owner);
  GetWindowRect(hwnd_, &mine);
  const int w = mine.right - mine.left, h = mine.bottom - mine.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  // To the right of the board, else to its left, else at the screen's edge
  // on the side with more room: as much of the board's buttons and slider
  // as can be stays in reach.
  const int gap = scale_to_dpi(kGap, dpi_);
  LONG x = owner.right + gap, y = owner.top;
  if (x + w > work.right) x = owner.left - gap - w;
  if (x < work.left)
    x = work.right - owner.right >= owner.left - work.left ? work.right - w : work.left;
  if (IsIconic(owner_) || !IsWindowVisible(owner_)) {
    x = work.left + (work.right - work.left - w) / 2;
    y = work.top + (work.bottom - work.top - h) / 2;
  }
  x = std::clamp(x, work.left, std::max(work.left, work.right - w));
  y = std::clamp(y, work.top, std::max(work.top, work.bottom - h));
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RemoteDialog::paint_code(HDC dc) const {
  if (code_size_ <= 0) return;
  FillRect(dc, &code_, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Whole pixels per module, the quiet zone inside the square.
  const int side = code_.right - code_.left;
  const int module = std::max(1, side / (code_size_ + 2 * kQuietZone));
  const int left = code_.left + (side - module * code_size_) / 2;
  const int top = code_.top + (side - module * code_size_) / 2;
  const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  for (int row = 0; row < code_size_; ++row) {
    const size_t first = static_cast<size_t>(row) * code_size_;
    // Each run of dark modules in a row is one rectangle.
    for (int x = 0; x < code_size_;) {
      if (!code_dark_[first + x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < code_size_ && code_dark_[first + end]) ++end;
      const RECT run{left + x * module, top + row * module, left + end * module,
                     top + (row + 1) * module};
      FillRect(dc, &run, black);
      x = end;
    }
  }
}

LRESULT CALLBACK RemoteDialog::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<RemoteDialog*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<RemoteDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // Gone with its owner: the object outlives the window.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->handle(message, wparam, lparam);
}

LRESULT RemoteDialog::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kSwitchId && HIWORD(wparam) == BN_CLICKED) {
        const bool on = SendMessageW(switch_, BM_GETCHECK, 0, 0) == BST_CHECKED;
        if (actions_.switch_to) show_view(actions_.switch_to(on));
      } else if (LOWORD(wparam) == kRenewId && HIWORD(wparam) == BN_CLICKED) {
        if (actions_.renew) show_view(actions_.renew());
      } else if (LOWORD(wparam) == IDCANCEL) {  // Escape
        ShowWindow(hwnd_, SW_HIDE);
      }
      return 0;
    case WM_CLOSE: ShowWindow(hwnd_, SW_HIDE); return 0;
    case WM_ACTIVATE:
      // As a dialog does: the focus goes back where it was.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) last_focus_ = focus;
      } else {
        SetFocus(last_focus_ != nullptr && IsWindowEnabled(last_focus_) ? last_focus_ : switch_);
      }
      return 0;
    case WM_DPICHANGED: {
      move_to_suggested_place(hwnd_, lparam);
      set_dpi(HIWORD(wparam));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(hwnd_, &paint);
      paint_code(dc);
      EndPaint(hwnd_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      RECT client;
      GetClientRect(hwnd_, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      paint_code(dc);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace sb
