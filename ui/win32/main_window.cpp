/*
 * Creates the main window and its controls from the rows of form_table, and turns window messages
 * into calls on the FormHandlers. window_proc finds the object and passes to handle, which tries
 * handle_child_message, then the registered hooks, then its own cases; controls inside the tab
 * control reach the same code through container_subclass. Places are kept in the table's units and
 * scaled when laid out, so a DPI change lays the form out again from them. The object is built and
 * its messages are handled on one thread; post brings work there from others.
 */
#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "assets/embedded_blobs.h"
#include "ui/win32/click_sound.h"
#include "ui/win32/dpi.h"
#include "ui/win32/widgets/colour_button.h"
#include "ui/win32/widgets/device_list.h"
#include "ui/win32/widgets/form_timer.h"
#include "ui/win32/widgets/picture_box.h"
#include "ui/win32/widgets/shape_box.h"
#include "ui/win32/widgets/transparent_label.h"
#include "ui/win32/win32_text.h"

namespace sb {
namespace {

// MainWindow::of compares the root window's class with this name before it reads the user data,
// taking up to 31 characters, so the name must fit in that.
constexpr wchar_t kWindowClass[] = L"SbMainWindow";
// Work handed over to the UI thread: lParam owns a std::function.
constexpr UINT kRunMessage = WM_APP + 0x20;
// 组合框1's confirmed choice, delivered after the list has closed.
constexpr UINT kDeviceSelectedMessage = WM_APP + 0x21;
constexpr int kFirstControlId = 1000;
constexpr int kTabPaddingY = 3;
// No sizing border and no maximise box: the size comes from size_client.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

DWORD child_style(const ControlRow& row) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  // Controls on later pages start hidden, because page 0 is the one shown first.
  const bool hidden = (row.flags & kHidden) != 0 || row.page > 0;
  if (!hidden) style |= WS_VISIBLE;
  return style;
}

// Containers (选择夹1) pass their children's notifications to the window.
LRESULT CALLBACK container_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR id, DWORD_PTR data) {
  // The pointer create_control handed to SetWindowSubclass, so the MainWindow must outlive the tab
  // control.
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
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, container_subclass, id); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// The slider shows the hand over itself.
LRESULT CALLBACK hand_cursor_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR) {
  // The low word is the hit-test code. Returning TRUE stops further processing, which would put
  // the class cursor back.
  if (message == WM_SETCURSOR && LOWORD(lparam) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, hand_cursor_subclass, id);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// True when a control of the same parent, lower in the drawing order (later
// in the table), overlaps the row's rectangle.
bool lies_over_siblings(const ControlRow& row) {
  const RECT mine{row.left, row.top, row.left + row.width, row.top + row.height};
  // Turns true once the loop passes the row itself, which is found by address: the row must be the
  // element of form_table, not a copy.
  bool later = false;
  for (const ControlRow& other : form_table()) {
    if (&other == &row) {
      later = true;
      continue;
    }
    // Two rows without a parent share the window; otherwise parents are compared by name, not by
    // pointer.
    const bool same_parent = (other.parent == nullptr && row.parent == nullptr) ||
                             (other.parent != nullptr && row.parent != nullptr &&
                              std::string_view(other.parent) == row.parent);
    if (!later || !same_parent || other.kind == ControlKind::timer) continue;
    const RECT theirs{other.left, other.top, other.left + other.width, other.top + other.height};
    RECT both;
    // Edges that just touch do not count: 0 to 100 and 100 to 200 have an empty intersection.
    if (IntersectRect(&both, &mine, &theirs)) return true;
  }
  return false;
}

// The headers' side padding that makes them as wide as the table says (so
// that their boundaries fall under the grey bars), for the font the system
// gave: the mean over the five headers of half what their text lacks.
int tab_padding(HWND tab, HFONT font, int dpi) {
  HDC dc = GetDC(tab);
  HGDIOBJ old = SelectObject(dc, font);
  int total = 0;
  for (const TabPageRow& page : tab_pages()) {
    const std::wstring header = widen(page.header);
    SIZE extent{};
    GetTextExtentPoint32W(dc, header.c_str(), static_cast<int>(header.size()), &extent);
    total += scale_to_dpi(page.header_width, dpi) - extent.cx;
  }
  SelectObject(dc, old);
  ReleaseDC(tab, dc);
  const int pages = static_cast<int>(tab_pages().size());
  // Adding half the divisor rounds to nearest: with five headers, a total lack of 87 gives (87 +
  // 5) / 10 = 9, and 83 gives 8. The divisor is doubled since the padding applies on both sides.
  const int padding = (total + pages) / (2 * pages);
  return padding < 1 ? 1 : padding;
}

}  // namespace

MainWindow::MainWindow(FormHandlers handlers) : handlers_(std::move(handlers)) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  // Registered once per process and the outcome remembered, so a later window reuses the class.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) throw std::runtime_error("window class");
  // post compares against this, so the window must be constructed on the thread that runs its
  // message loop.
  ui_thread_ = GetCurrentThreadId();

  // Made at the system DPI's size, then sized for the monitor it is on.
  dpi_ = system_dpi();
  const RECT frame = window_rect_for_client(scaled(kClientWidth), scaled(kClientHeight),
                                            kWindowStyle, kWindowExStyle, dpi_);
  const std::wstring title = widen(kWindowTitle);
  // The last argument reaches window_proc in WM_NCCREATE. Messages arrive during this call, before
  // build has made the controls.
  hwnd_ = CreateWindowExW(kWindowExStyle, kWindowClass, title.c_str(), kWindowStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd_ == nullptr) throw std::runtime_error("main window");
  dpi_ = window_dpi(hwnd_);
  size_client();
  build();
}

MainWindow::~MainWindow() {
  // The window may already be gone, as WM_CLOSE destroys it. Destroying it first takes the
  // controls down before the brushes and fonts they use.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  for (auto& control : controls_) {
    if (control->fill_brush != nullptr) DeleteObject(control->fill_brush);
  }
  for (HFONT font : fonts_) DeleteObject(font);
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

int MainWindow::scaled(int value) const { return scale_to_dpi(value, dpi_); }

// Gives a font for the current dpi_, made once per spec and kept in fonts_, with font_keys_
// holding the matching key at the same index. The window owns the fonts it makes; the stock font
// is returned but not stored, so it is not deleted.
HFONT MainWindow::font_for(const FontSpec& spec) {
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The default GUI font is made for the system DPI: used as it is there.
  if (spec.height == 0 && dpi_ == system_dpi()) return stock;
  const auto key = std::make_tuple(spec.face, spec.height, spec.bold);
  for (size_t i = 0; i < font_keys_.size(); ++i) {
    if (font_keys_[i] == key) return fonts_[i];
  }
  HFONT font = nullptr;
  if (spec.height == 0) {
    LOGFONTW logical{};
    if (GetObjectW(stock, sizeof logical, &logical) == 0) return stock;
    // A stock height of -11 at a system DPI of 96 becomes -14 at 120; the sign, which means
    // character height, is kept.
    logical.lfHeight = MulDiv(logical.lfHeight, dpi_, system_dpi());
    font = CreateFontIndirectW(&logical);
  } else {
    const std::wstring face = spec.face != nullptr ? widen(spec.face) : std::wstring();
    font = CreateFontW(scaled(spec.height), 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                       FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  }
  if (font == nullptr) return stock;
  fonts_.push_back(font);
  font_keys_.push_back(key);
  return font;
}

void MainWindow::build() {
  clock_ = std::make_unique<FormTimer>(hwnd_);
  // Table order matters: a parent's row has to come before its children's, or create_control
  // throws.
  for (const ControlRow& row : form_table()) create_control(row);
  if (tab_ == nullptr || device_list_ == nullptr) throw std::runtime_error("form incomplete");
  show_page(0);
}

void MainWindow::create_control(const ControlRow& row) {
  if (row.kind == ControlKind::timer) return;  // 时钟1 is the window's FormTimer
  // On the heap because its address is kept in the window's user data, by_name_ and device_list_.
  // Growing controls_ moves the pointers, not the objects.
  auto owned = std::make_unique<FormControl>();
  FormControl& c = *owned;
  c.row = &row;
  c.font = font_for(row.font);
  c.text = colour_ref(row.text_colour, GetSysColor(COLOR_WINDOWTEXT));
  c.fill = colour_ref(row.background, GetSysColor(COLOR_BTNFACE));
  c.fill_brush = CreateSolidBrush(c.fill);

  HWND parent = hwnd_;
  if (row.parent != nullptr) {
    FormControl* p = control(row.parent);
    if (p == nullptr) throw std::runtime_error("parent missing");
    parent = p->hwnd;
  }
  DWORD style = child_style(row);
  DWORD ex_style = 0;
  const wchar_t* window_class = nullptr;
  c.place = RECT{row.left, row.top, row.left + row.width, row.top + row.height};
  std::wstring text = widen(row.text);
  switch (row.kind) {
    case ControlKind::push_button:
      window_class = WC_BUTTONW;
      style |= WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
      break;
    case ControlKind::colour_button:
      window_class = WC_BUTTONW;
      style |= WS_TABSTOP | BS_OWNERDRAW;
      break;
    case ControlKind::label:
      window_class = WC_STATICW;
      style |= SS_NOPREFIX;
      // The centring flag belongs to the unwrapped case alone, where it centres the single line
      // vertically.
      style |= (row.flags & kWordWrap) != 0 ? SS_LEFT : SS_LEFTNOWORDWRAP | SS_CENTERIMAGE;
      break;
    case ControlKind::transparent_label:
      window_class = transparent_label_class();
      // Has the label painted after the siblings beneath it, so its text lands on top of them.
      if (lies_over_siblings(row)) ex_style |= WS_EX_TRANSPARENT;
      break;
    case ControlKind::picture_box: window_class = PictureBox::window_class(); break;
    case ControlKind::shape_box:
      window_class = shape_box_class();
      style |= WS_CLIPCHILDREN;
      break;
    case ControlKind::slider:
      window_class = TRACKBAR_CLASSW;
      style |= WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_TOP;
      break;
    case ControlKind::drop_down_list:
      window_class = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      break;
    case ControlKind::tab_control:
      window_class = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_CLIPCHILDREN;
      ex_style |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::timer: return;
  }
  const int id = kFirstControlId + static_cast<int>(controls_.size());
  // Created with zero size; lay_out_control gives it its place after the contents below are filled
  // in.
  c.hwnd = CreateWindowExW(ex_style, window_class, text.c_str(), style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (c.hwnd == nullptr) throw std::runtime_error(std::string("control ") + row.name);
  // Each new child goes below the ones created before it.
  SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // control_of reads this back to get from a handle in a message to the FormControl.
  SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));

  switch (row.kind) {
    case ControlKind::picture_box:
      c.picture = std::make_unique<PictureBox>(c.hwnd, c.fill);
      if (row.picture != nullptr) c.picture->set_picture(row.picture().bytes());
      break;
    case ControlKind::slider:
      // The slider runs from 1 to 50 and starts at 1; volume_changed later receives positions in
      // that range.
      SendMessageW(c.hwnd, TBM_SETRANGE, FALSE, MAKELPARAM(1, 50));
      SendMessageW(c.hwnd, TBM_SETTICFREQ, 1, 0);
      SendMessageW(c.hwnd, TBM_SETPAGESIZE, 0, 5);
      SendMessageW(c.hwnd, TBM_SETLINESIZE, 0, 1);
      SendMessageW(c.hwnd, TBM_SETPOS, TRUE, 1);
      if ((row.flags & kHandCursor) != 0) SetWindowSubclass(c.hwnd, hand_cursor_subclass, 1, 0);
      break;
    case ControlKind::drop_down_list:
      c.list = std::make_unique<DeviceList>(c.hwnd);
      device_list_ = &c;
      break;
    case ControlKind::tab_control: {
      tab_ = c.hwnd;
      int index = 0;
      for (const TabPageRow& page : tab_pages()) {
        std::wstring header = widen(page.header);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = header.data();
        SendMessageW(tab_, TCM_INSERTITEMW, static_cast<WPARAM>(index++),
                     reinterpret_cast<LPARAM>(&item));
      }
      SendMessageW(tab_, TCM_SETCURSEL, 0, 0);
      SetWindowSubclass(tab_, container_subclass, 1, reinterpret_cast<DWORD_PTR>(this));
      break;
    }
    default: break;
  }
  lay_out_control(c);
  by_name_[row.name] = &c;
  controls_.push_back(std::move(owned));
}

// Starts from the unscaled place, at creation and after a DPI change alike, so rounding does not
// add up over repeated changes.
void MainWindow::lay_out_control(FormControl& c) {
  const ControlRow& row = *c.row;
  RECT r = scale_rect_to_dpi(c.place.left, c.place.top, c.place.right - c.place.left,
                             c.place.bottom - c.place.top, dpi_);
  // The tab control sizes its headers when it gets its font: padding first.
  if (row.kind == ControlKind::tab_control) {
    SendMessageW(c.hwnd, TCM_SETPADDING, 0,
                 MAKELPARAM(tab_padding(c.hwnd, c.font, dpi_), scaled(kTabPaddingY)));
  }
  SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
  if (row.kind == ControlKind::drop_down_list) {
    // A combo box's height is its dropped height; the closed box keeps the
    // form's height (the item within the box's 3-pixel edges). After the
    // font, which resets the item height.
    r.bottom = r.top + scaled(row.height + DeviceList::kMinDroppedHeight);
    // Index -1 means the closed field, not the list items: a row 22 high gives 16 at 96 dpi and 33
    // - 6 = 27 at 144.
    SendMessageW(c.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), scaled(row.height) - 6);
  }
  SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::size_client() {
  const int width = scaled(kClientWidth), height = scaled(kClientHeight);
  const RECT frame = window_rect_for_client(width, height, kWindowStyle, kWindowExStyle, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the frame is not the one computed for this DPI (the system draws
  // it at another), the client area is what counts: mend it once.
  RECT client, outer;
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &outer);
  if (client.right != width || client.bottom != height) {
    // Outer size less client size is the real frame thickness. With 816 outside, 798 inside and
    // 800 wanted, the new outer width is 816 + 800 - 798 = 818.
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                 outer.bottom - outer.top + height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Takes a place in the table's units and remembers it, so apply_dpi keeps a moved control where it
// was put. An equal place makes no window call. With redraw false the caller has to repaint the
// control and what it uncovered.
void MainWindow::set_place(FormControl& control, const RECT& place, bool redraw) {
  if (EqualRect(&control.place, &place)) return;
  control.place = place;
  const RECT r = scale_rect_to_dpi(place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, dpi_);
  SetWindowPos(control.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | (redraw ? 0 : SWP_NOREDRAW));
}

void MainWindow::apply_dpi(int dpi) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  // New fonts first: a control never holds a deleted one.
  std::vector<HFONT> old_fonts = std::move(fonts_);
  // A moved-from vector has no promised contents; clearing both lists keeps fonts_ and font_keys_
  // in step, so font_for makes new fonts.
  fonts_.clear();
  font_keys_.clear();
  for (auto& c : controls_) c->font = font_for(c->row->font);
  size_client();
  for (auto& c : controls_) lay_out_control(*c);
  for (HFONT font : old_fonts) DeleteObject(font);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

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

namespace {

bool is_button(const FormControl* c) {
  return c != nullptr &&
         (c->row->kind == ControlKind::push_button || c->row->kind == ControlKind::colour_button);
}

}  // namespace

void MainWindow::process_message(MSG& msg) {
  // Tab and Space move between and press the controls as in a dialog. The
  // window has no default button: the dialog manager makes the button that
  // Tab reaches the default one (and Enter would click it), so that button
  // is made a plain one again, and Enter on a button never reaches the
  // manager; the button itself ignores Enter.
  const bool enter =
      (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) &&
      msg.wParam == VK_RETURN;
  // IsDialogMessageW returns true when it has dealt with the message, which must then not be
  // dispatched again. IsWindow covers the time between the window's end and WM_QUIT.
  if (!(enter && is_button(control_of(msg.hwnd))) && IsWindow(hwnd_) &&
      IsDialogMessageW(hwnd_, &msg)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
      HWND focus = GetFocus();
      const FormControl* c = control_of(focus);
      // The type bits are an enumeration, not flags, hence the mask. Owner-drawn buttons are left
      // out, since BS_PUSHBUTTON would replace their owner-drawn type.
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
  // Order of precedence: control messages, then hooks, then the cases below. A hook is therefore
  // not asked about a control message answered here.
  if (handle_child_message(message, wparam, lparam, result)) return result;
  if (auto hook = hooks_.find(message); hook != hooks_.end()) return hook->second(wparam, lparam);
  switch (message) {
    case kRunMessage: {
      // Takes over the function post allocated, so it is freed even if the work throws.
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
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      if (suggested != nullptr) {
        // Position alone; apply_dpi sets the size through size_client.
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      // The high word is the vertical DPI, equal to the horizontal one in this message.
      apply_dpi(HIWORD(wparam));
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(hwnd_, &r);
      // wParam is the device context to draw on, as when a child asks its parent for its
      // background.
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 0;
    }
    case WM_CLOSE:
      if (handlers_.close_query) handlers_.close_query();
      DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      // The end of the session asks the same close question.
      if (handlers_.close_query) handlers_.close_query();
      return TRUE;
    case WM_ENDSESSION:
      // FALSE means the session goes on after all, and the window stays.
      if (wparam != FALSE) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      // The child windows still exist here: Windows destroys them after the parent has had
      // WM_DESTROY.
      for (auto& hook : destroy_hooks_) hook();
      PostQuitMessage(0);
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

}  // namespace sb
