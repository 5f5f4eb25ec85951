/*
 * Shows a picture by keeping one box-sized bitmap per frame and copying the current one out on
 * paint. set_picture only stores the bytes and drops the old bitmaps; decoding waits for the next
 * paint, where render fills the cache and, for several frames, keeps the decoder and starts the
 * timer. Each WM_TIMER then leads to next_frame, which steps frame_, asks for a repaint and sets
 * the timer again for the new frame's delay. The window procedure finds its box through
 * MainWindow::control_of and passes hover and press messages to the owner's handlers.
 */
#include "ui/win32/widgets/picture_box.h"

#include "ui/win32/main_window.h"
#include "ui/win32/widgets/control_class.h"
#include "ui/win32/widgets/picture_decoder.h"

namespace sb {
namespace {

constexpr UINT_PTR kFrameTimer = 1;

LRESULT CALLBACK picture_box_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  FormControl* control = MainWindow::control_of(hwnd);
  // Either pointer can be null, so each case tests what it uses. A non-null box implies a non-null
  // control, which is why WM_MOUSEMOVE tests the box alone.
  PictureBox* box = control != nullptr ? control->picture.get() : nullptr;
  switch (message) {
    case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paint_message(hwnd, message, wparam, [box](HDC dc) {
        if (box != nullptr) box->paint(dc);
      });
    case WM_TIMER:
      if (wparam == kFrameTimer && box != nullptr) box->next_frame();
      return 0;
    case WM_SETCURSOR:
      // TRUE keeps the hand just set; without it DefWindowProcW would put the class's arrow back.
      if (control != nullptr && (control->row->flags & kHandCursor) != 0) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      if (box != nullptr && control->row->binding == Binding::gallery_hover) {
        MainWindow* owner = MainWindow::of(hwnd);
        if (owner != nullptr && owner->handlers().gallery_hover)
          owner->handlers().gallery_hover(box);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (control != nullptr && control->row->binding == Binding::chat_badge_pressed) {
        MainWindow* owner = MainWindow::of(hwnd);
        if (owner != nullptr && owner->handlers().chat_badge_pressed)
          owner->handlers().chat_badge_pressed();
      }
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

const wchar_t* PictureBox::window_class() {
  static const wchar_t* const name = register_control_class(L"SbPictureBox", picture_box_proc);
  return name;
}

PictureBox::PictureBox(HWND hwnd, COLORREF background) : hwnd_(hwnd), background_(background) {}

PictureBox::~PictureBox() {
  stop_clock();
  drop_rendering();
}

void PictureBox::set_picture(std::span<const unsigned char> bytes) {
  stop_clock();
  animation_.reset();
  // Back to the first frame, so that a new animation does not begin at the old one's position.
  frame_ = 0;
  bytes_ = bytes;
  drop_rendering();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

bool PictureBox::animating() const { return animation_ != nullptr; }

void PictureBox::drop_rendering() {
  for (HBITMAP bitmap : renderings_) DeleteObject(bitmap);
  renderings_.clear();
  rendered_width_ = rendered_height_ = 0;
}

RECT PictureBox::rect_in_parent() const {
  const FormControl* control = MainWindow::control_of(hwnd_);
  return control != nullptr ? control->place : RECT{};
}

void PictureBox::set_rect_in_parent(const RECT& r) {
  FormControl* control = MainWindow::control_of(hwnd_);
  MainWindow* window = MainWindow::of(hwnd_);
  if (control != nullptr && window != nullptr) window->set_place(*control, r);
}

void PictureBox::raise() {
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// When only the size has changed, animation_ is still there: its frames are drawn again without
// decoding, and a running clock is left alone. With no picture, or bytes that do not decode, one
// bitmap of plain background is still made, so paint has a rendering to select.
void PictureBox::render(int width, int height) {
  drop_rendering();
  std::unique_ptr<DecodedPicture> decoded;
  DecodedPicture* picture = animation_.get();
  if (picture == nullptr && !bytes_.empty()) {
    decoded = DecodedPicture::decode(bytes_);
    picture = decoded.get();
  }
  const int frames = picture != nullptr ? picture->frame_count() : 1;

  HDC screen = GetDC(hwnd_);
  HDC dc = CreateCompatibleDC(screen);
  HBRUSH fill = CreateSolidBrush(background_);
  const RECT all{0, 0, width, height};
  for (int i = 0; i < frames; ++i) {
    // Made from the window's DC, not the memory DC: a new memory DC holds a monochrome bitmap and
    // would yield another monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillRect(dc, &all, fill);
    if (picture != nullptr) {
      if (frames > 1) picture->select_frame(i);
      picture->draw_stretched(dc, width, height);
    }
    // Taken out of the DC before it is stored, since a bitmap can be selected into only one DC at
    // a time and paint selects it into its own.
    SelectObject(dc, old);
    renderings_.push_back(bitmap);
  }
  DeleteObject(fill);
  DeleteDC(dc);
  ReleaseDC(hwnd_, screen);
  rendered_width_ = width;
  rendered_height_ = height;

  // An animated picture stays decoded (for a rendering at another size)
  // and starts its frame clock.
  if (decoded != nullptr && frames > 1) {
    animation_ = std::move(decoded);
    start_clock();
  }
}

void PictureBox::paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return;
  if (renderings_.empty() || width != rendered_width_ || height != rendered_height_) {
    render(width, height);
  }
  const size_t frame = static_cast<size_t>(frame_) < renderings_.size() ? frame_ : 0;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, renderings_[frame]);
  BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

bool PictureBox::on_screen() const {
  // Visible with all its ancestors, and the window not minimised.
  return IsWindowVisible(hwnd_) != FALSE && IsIconic(GetAncestor(hwnd_, GA_ROOT)) == FALSE;
}

// SetTimer with an id already in use replaces that timer, so calling this for each frame gives
// each its own delay. Off screen it does nothing; on_screen_changed starts the clock later, as
// clock_running_ is still false.
void PictureBox::start_clock() {
  if (animation_ == nullptr || !on_screen()) return;
  clock_running_ =
      SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(animation_->frame_delay(frame_).count()),
               nullptr) != 0;
}

void PictureBox::stop_clock() {
  if (clock_running_) KillTimer(hwnd_, kFrameTimer);
  clock_running_ = false;
}

void PictureBox::on_screen_changed() {
  if (animation_ == nullptr) return;
  if (!on_screen()) stop_clock();
  else if (!clock_running_) start_clock();
}

void PictureBox::next_frame() {
  if (animation_ == nullptr || !on_screen()) {
    stop_clock();
    return;
  }
  // With three frames, frame 2 is followed by (2 + 1) % 3 = 0, so the animation loops without end.
  frame_ = (frame_ + 1) % animation_->frame_count();
  InvalidateRect(hwnd_, nullptr, FALSE);
  start_clock();
}

}  // namespace sb
