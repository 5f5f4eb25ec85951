// MainWindow's window class and message routing: the window and its
// containers' notifications to the form's handlers, hand-over to the UI
// thread, the dialog keys and the message loop (the controls are built and
// laid out in form_builder.cpp).
#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "ui/win32/click_sound.h"
#include "ui/win32/dpi.h"
#include "ui/win32/widgets/colour_button.h"
#include "ui/win32/widgets/control_class.h"
#include "ui/win32/widgets/device_list.h"
#include "ui/win32/widgets/form_timer.h"
#include "ui/win32/widgets/picture_box.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

constexpr wchar_t kWindowClass[] = L"SbMainWindow";
// Work handed over to the UI thread: lParam owns a std::function.
constexpr UINT kRunMessage = WM_APP + 0x20;
// 组合框1's confirmed choice, delivered after the list has closed.
constexpr UINT kDeviceSelectedMessage = WM_APP + 0x21;

bool is_button(const FormControl* c) {
  return c != nullptr &&
         (c->row->kind == ControlKind::push_button || c->row->kind == ControlKind::colour_button);
}

}  // namespace

// Containers (选择夹1) pass their children's notifications to the window.
LRESULT CALLBACK MainWindow::container_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR id, DWORD_PTR data) {
  auto* window = reinterpret_cast<MainWindow*>(data);
  switch (message) {
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_HSCROLL: {
      LRESULT result = 0;
      if (window->handle_child_message(message, wparam, lparam, result)) return result;
      break;
    }
    case WM_CONTEXTMENU:
      // A right-click on a page's control: the window's, whatever the
      // container makes of it.
      return SendMessageW(window->hwnd_, message, wparam, lparam);
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, container_proc, id); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

MainWindow::MainWindow(FormHandlers handlers) : handlers_(std::move(handlers)) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  static const bool registered = register_top_level_class(kWindowClass, window_proc);
  if (!registered) throw std::runtime_error("window class");
  ui_thread_ = GetCurrentThreadId();

  // Made at the system DPI's size, then sized for the monitor it is on.
  dpi_ = system_dpi();
  const RECT frame = window_rect_for_client(scaled(kClientWidth), scaled(kClientHeight),
                                            kWindowStyle, kWindowExStyle, dpi_);
  const std::wstring title = widen(kWindowTitle);
  hwnd_ = CreateWindowExW(kWindowExStyle, kWindowClass, title.c_str(), kWindowStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) throw std::runtime_error("main window");
  dpi_ = window_dpi(hwnd_);
  size_client();
  build();
}

MainWindow::~MainWindow() {
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  for (auto& control : controls_) {
    if (control->fill_brush != nullptr) DeleteObject(control->fill_brush);
  }
  for (HFONT font : fonts_) DeleteObject(font);
  if (notice_brush_ != nullptr) DeleteObject(notice_brush_);
}

MainWindow* MainWindow::of(HWND any) {
  HWND root = GetAncestor(any, GA_ROOT);
  if (root == nullptr) return nullptr;
  wchar_t name[32] = {};
  GetClassNameW(root, name, 32);
  // Another class's user data would not be a MainWindow pointer. The dropped list of a combo box
  // is such a root of its own.
  if (std::wstring_view(name) != kWindowClass) return nullptr;
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(root, GWLP_USERDATA));
}

FormControl* MainWindow::control_of(HWND child) {
  if (child == nullptr) return nullptr;
  MainWindow* window = of(child);
  // The main window's user data holds a MainWindow, not a FormControl.
  if (window == nullptr || child == window->hwnd_) return nullptr;
  return reinterpret_cast<FormControl*>(GetWindowLongPtrW(child, GWLP_USERDATA));
}

FormControl* MainWindow::control(std::string_view utf8_name) const {
  auto it = by_name_.find(utf8_name);
  return it == by_name_.end() ? nullptr : it->second;
}

PictureBox* MainWindow::picture_box(std::string_view utf8_name) const {
  FormControl* c = control(utf8_name);
  return c != nullptr ? c->picture.get() : nullptr;
}

// Valid after build, which throws when the form has no drop-down list.
DeviceList& MainWindow::device_list() const { return *device_list_->list; }

void MainWindow::show_page(int page) {
  for (auto& c : controls_) {
    // A negative page marks a control outside the tabs; its visibility is left alone.
    if (c->row->page < 0 || c->hwnd == nullptr) continue;
    const bool show = c->row->page == page && (c->row->flags & kHidden) == 0;
    ShowWindow(c->hwnd, show ? SW_SHOWNA : SW_HIDE);
  }
  pictures_on_screen_changed();
}

void MainWindow::pictures_on_screen_changed() {
  for (auto& c : controls_) {
    if (c->picture != nullptr) c->picture->on_screen_changed();
  }
}

void MainWindow::show_centred() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
}

void MainWindow::apply_visual_style() {
  if (styled_) return;
  styled_ = true;
  device_list_->list->set_styled(true);
}

// Runs the work at once on the UI thread, ahead of anything already queued; from another thread it
// goes through the message queue. The heap copy belongs to the message until handle runs and frees
// it; if posting fails it is freed here and the work is dropped.
void MainWindow::post(std::function<void()> work) {
  if (GetCurrentThreadId() == ui_thread_) {
    work();
    return;
  }
  auto* owned = new std::function<void()>(std::move(work));
  if (!PostMessageW(hwnd_, kRunMessage, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

// Holds one hook per message number; a second registration replaces the first. A hook answers in
// place of handle's own case, so a hook on WM_DESTROY would cut out the destroy hooks and the quit
// message: on_destroy is the way in for that.
void MainWindow::on_message(UINT message, std::function<LRESULT(WPARAM, LPARAM)> hook) {
  hooks_[message] = std::move(hook);
}

void MainWindow::on_destroy(std::function<void()> hook) {
  destroy_hooks_.push_back(std::move(hook));
}

int MainWindow::run_message_loop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) process_message(msg);
  // Zero from GetMessageW means WM_QUIT, whose wParam is the code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

void MainWindow::route_dialog_keys(HWND dialog) { dialogs_.push_back(dialog); }

void MainWindow::process_message(MSG& msg) {
  for (HWND dialog : dialogs_) {
    if (IsWindow(dialog) && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd)) &&
        IsDialogMessageW(dialog, &msg)) {
      return;
    }
  }
  // Tab and Space move between and press the controls as in a dialog. The
  // window has no default button: the dialog manager makes the button that
  // Tab reaches the default one (and Enter would click it), so that button
  // is made a plain one again, and Enter on a button never reaches the
  // manager; the button itself ignores Enter.
  const bool enter =
      (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) &&
      msg.wParam == VK_RETURN;
  if (!(enter && is_button(control_of(msg.hwnd))) && IsWindow(hwnd_) &&
      IsDialogMessageW(hwnd_, &msg)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
      HWND focus = GetFocus();
      const FormControl* c = control_of(focus);
      if (c != nullptr && c->row->kind == ControlKind::push_button &&
          (GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        SendMessageW(focus, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      }
    }
    return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void MainWindow::clicked(FormControl& control) {
  const ControlRow& row = *control.row;
  const FormHandlers& h = handlers_;
  switch (row.binding) {
    case Binding::play_clip:
      if (h.play_clip) h.play_clip(row.clip);
      break;
    case Binding::stop_playback:
      if (h.stop_playback) h.stop_playback();
      break;
    case Binding::toggle_window:
      if (h.toggle_window) h.toggle_window();
      break;
    case Binding::site_clicked_with_sound: play_click_sound(); [[fallthrough]];
    case Binding::site_clicked:
      if (h.site_clicked) h.site_clicked();
      break;
    default: break;
  }
}

// Answers messages that concern a control, whether they reach the main window directly or come
// through container_subclass. True means result holds the answer; false leaves the message to the
// caller's further handling.
bool MainWindow::handle_child_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      FormControl* c = control_of(reinterpret_cast<HWND>(lparam));
      // A command that carries no control, such as one from a menu, has a null handle here.
      if (c == nullptr) return false;
      const WORD code = HIWORD(wparam);
      if (c->row->kind == ControlKind::drop_down_list) {
        if (code == CBN_SELENDOK) PostMessageW(hwnd_, kDeviceSelectedMessage, 0, 0);
        if (code == CBN_DROPDOWN) PostMessageW(c->hwnd, DeviceList::kGrowDroppedList, 0, 0);
      } else if (code == BN_CLICKED) {
        clicked(*c);
      }
      result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      FormControl* c = control_of(item->hwndItem);
      if (c == nullptr || c->row->kind != ControlKind::colour_button) return false;
      draw_colour_button(*item, *c->row, c->font, dpi_);
      result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      FormControl* c = control_of(reinterpret_cast<HWND>(lparam));
      // The field and the dropped list of 组合框1 are windows of the list's
      // own; the only edit and list colours asked for are its.
      if (message != WM_CTLCOLORSTATIC) c = device_list_;
      if (c == nullptr ||
          (c->row->kind != ControlKind::label && c->row->kind != ControlKind::drop_down_list)) {
        return false;
      }
      SetTextColor(dc, c->text);
      SetBkColor(dc, c->fill);
      // The system paints the background with this brush but does not free it; it stays the
      // control's until the destructor.
      result = reinterpret_cast<LRESULT>(c->fill_brush);
      return true;
    }
    case WM_HSCROLL: {
      FormControl* c = control_of(reinterpret_cast<HWND>(lparam));
      if (c == nullptr || c->row->kind != ControlKind::slider) return false;
      // Every step, and every step of a drag; the end of a scroll is none.
      if (LOWORD(wparam) != TB_ENDTRACK && handlers_.volume_changed) {
        handlers_.volume_changed(static_cast<int>(SendMessageW(c->hwnd, TBM_GETPOS, 0, 0)));
      }
      result = 0;
      return true;
    }
    default: return false;
  }
}

LRESULT CALLBACK MainWindow::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The first point where the object is known. Messages before it, such as WM_GETMINMAXINFO, find
  // null user data and get default handling; hwnd_ is set here because handle uses it before
  // CreateWindowExW returns.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (handle_child_message(message, wparam, lparam, result)) return result;
  if (auto hook = hooks_.find(message); hook != hooks_.end()) return hook->second(wparam, lparam);
  switch (message) {
    case kRunMessage: {
      std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
      if (work && *work) (*work)();
      return 0;
    }
    case kDeviceSelectedMessage:
      // Posted on CBN_SELENDOK: at delivery the chosen item is the current one.
      if (handlers_.device_selected) handlers_.device_selected(device_list().current_value());
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->hwndFrom == tab_ && header->code == TCN_SELCHANGE) {
        show_page(static_cast<int>(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)));
      }
      return 0;
    }
    case WM_TIMER:
      if (wparam == FormTimer::kTimerId) {
        if (handlers_.slideshow_tick) handlers_.slideshow_tick();
        return 0;
      }
      break;
    case WM_CONTEXTMENU: open_window_menu(reinterpret_cast<HWND>(wparam), lparam); return 0;
    case WM_MOUSEMOVE:
      if (handlers_.window_hover) handlers_.window_hover();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      // Perhaps shown, hidden, minimised or restored (a restore may change
      // nothing but the state): animations run only on screen.
      const LRESULT answer = DefWindowProcW(hwnd_, message, wparam, lparam);
      pictures_on_screen_changed();
      return answer;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: the system's suggested place,
      // the table's size at the new DPI.
      move_to_suggested_place(hwnd_, lparam);
      apply_dpi(HIWORD(wparam));
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == notice_ && notice_ != nullptr) {
        const HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, kNoticeText);
        SetBkColor(dc, kNoticeFill);
        return reinterpret_cast<LRESULT>(notice_brush_);
      }
      break;
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 0;
    }
    case WM_CLOSE:
      if (handlers_.close_query) handlers_.close_query();
      DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      // The board never refuses the end of the session. The close question
      // waits for WM_ENDSESSION: another program, or the user, may still
      // cancel, and a board whose engine was freed would then play nothing.
      return TRUE;
    case WM_ENDSESSION:
      // Sent whatever the answers were; TRUE only when the session does end.
      if (wparam != FALSE) {
        if (handlers_.close_query) handlers_.close_query();
        DestroyWindow(hwnd_);
      }
      return 0;
    case WM_DESTROY:
      for (auto& hook : destroy_hooks_) hook();
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace sb
