// MainWindow's controls: built from the control table, laid out at the
// window's DPI and laid out again when it changes (the message routing is in
// main_window.cpp).
#include "ui/win32/main_window.h"  // first: <windows.h> before <commctrl.h>

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "assets/embedded_blobs.h"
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

constexpr int kFirstControlId = 1000;
constexpr int kTabPaddingY = 3;

DWORD child_style(const ControlRow& row) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  const bool hidden = (row.flags & kHidden) != 0 || row.page > 0;
  if (!hidden) style |= WS_VISIBLE;
  return style;
}

// The slider shows the hand over itself.
LRESULT CALLBACK hand_cursor_subclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR) {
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
  bool later = false;
  for (const ControlRow& other : form_table()) {
    if (&other == &row) {
      later = true;
      continue;
    }
    const bool same_parent = (other.parent == nullptr && row.parent == nullptr) ||
                             (other.parent != nullptr && row.parent != nullptr &&
                              std::string_view(other.parent) == row.parent);
    if (!later || !same_parent || other.kind == ControlKind::timer) continue;
    const RECT theirs{other.left, other.top, other.left + other.width, other.top + other.height};
    RECT both;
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
  const int padding = (total + pages) / (2 * pages);
  return padding < 1 ? 1 : padding;
}

}  // namespace

int MainWindow::scaled(int value) const { return scale_to_dpi(value, dpi_); }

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
    font = make_gui_font(dpi_);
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
  for (const ControlRow& row : form_table()) create_control(row);
  if (tab_ == nullptr || device_list_ == nullptr) throw std::runtime_error("form incomplete");
  make_notice_line();
  show_page(0);
}

void MainWindow::create_control(const ControlRow& row) {
  if (row.kind == ControlKind::timer) return;  // 时钟1 is the window's FormTimer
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
      style |= (row.flags & kWordWrap) != 0 ? SS_LEFT : SS_LEFTNOWORDWRAP | SS_CENTERIMAGE;
      break;
    case ControlKind::transparent_label:
      window_class = transparent_label_class();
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
  c.hwnd = CreateWindowExW(ex_style, window_class, text.c_str(), style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (c.hwnd == nullptr) throw std::runtime_error(std::string("control ") + row.name);
  // Each new child goes below the ones created before it.
  SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));

  switch (row.kind) {
    case ControlKind::picture_box:
      c.picture = std::make_unique<PictureBox>(c.hwnd, c.fill);
      if (row.picture != nullptr) c.picture->set_picture(row.picture().bytes());
      break;
    case ControlKind::slider:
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
      SetWindowSubclass(tab_, container_proc, 1, reinterpret_cast<DWORD_PTR>(this));
      break;
    }
    default: break;
  }
  lay_out_control(c);
  by_name_[row.name] = &c;
  controls_.push_back(std::move(owned));
}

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
    SendMessageW(c.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), scaled(row.height) - 6);
  }
  SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::size_client() {
  size_window_for_client(hwnd_, scaled(kClientWidth), scaled(kClientHeight) + notice_height_,
                         kWindowStyle, kWindowExStyle, dpi_);
}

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
  fonts_.clear();
  font_keys_.clear();
  for (auto& c : controls_) c->font = font_for(c->row->font);
  lay_out_notice();
  size_client();
  for (auto& c : controls_) lay_out_control(*c);
  for (HFONT font : old_fonts) DeleteObject(font);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace sb
