#include "ui/qt/form_builder.h"

#include <QLabel>
#include <QPalette>
#include <map>
#include <stdexcept>
#include <string>

#include "assets/embedded_blobs.h"
#include "ui/qt/click_sound.h"
#include "ui/qt/form_fonts.h"
#include "ui/form_table.h"
#include "ui/qt/widgets/colour_button.h"
#include "ui/qt/widgets/device_list.h"
#include "ui/qt/widgets/form_timer.h"
#include "ui/qt/widgets/label.h"
#include "ui/qt/widgets/picture_box.h"
#include "ui/qt/widgets/push_button.h"
#include "ui/qt/widgets/shape_box.h"
#include "ui/qt/widgets/tab_control.h"
#include "ui/qt/widgets/transparent_label.h"
#include "ui/qt/widgets/volume_slider.h"

namespace sb {

namespace {

QColor to_colour(const Rgb& c) { return QColor(c.r, c.g, c.b); }

QByteArray blob_bytes(AssetBlob blob) {
  // Embedded data lives as long as the process: wrap it, no copy.
  return QByteArray::fromRawData(reinterpret_cast<const char*>(blob.data()),
                                 static_cast<qsizetype>(blob.size()));
}

// The state of one pass over the table. `made` lets later rows find their parent by name, and
// `built` collects what the caller gets back. Both end with the pass, while the controls live on
// under their Qt parents.
struct Builder {
  QWidget& window;
  const FormHandlers& handlers;
  std::map<std::string, QObject*> made;
  BuiltForm built;

  QWidget* parent_of(const ControlRow& row) {
    if (row.parent == nullptr) return &window;
    // A name not built yet and a named object that is no widget both end in the exception below.
    auto it = made.find(row.parent);
    auto* parent = it == made.end() ? nullptr : qobject_cast<QWidget*>(it->second);
    if (parent == nullptr)
      throw std::logic_error(std::string("form row before its parent: ") + row.name);
    return parent;
  }

  QWidget* make_widget(const ControlRow& row, QWidget* parent);
  void wire(const ControlRow& row, QObject* control);

  void build(const ControlRow& row) {
    QObject* control = nullptr;
    // A timer belongs to the window itself and skips parent, font, geometry and stacking, but it
    // is still named and wired like the rest.
    if (row.kind == ControlKind::timer) {
      auto* timer = new FormTimer(&window);
      control = timer;
    } else {
      QWidget* parent = parent_of(row);
      QWidget* widget = make_widget(row, parent);
      // Controls without a font of their own take the default GUI font, not
      // their parent's (the tab control's headers have one of their own).
      widget->setFont(form_font(row.font, window.font()));
      widget->setGeometry(row.left, row.top, row.width, row.height);
      if (row.flags & kHandCursor) widget->setCursor(Qt::PointingHandCursor);
      // Directly below the control created before it among its siblings.
      widget->lower();
      // An explicit hide survives the showing of the parent. The other widgets are left alone and
      // appear together with it.
      if (row.flags & kHidden) widget->setVisible(false);
      // A negative page means that the control sits on no tab page. Pages count from 0, and only a
      // direct child of the tab control can be on one.
      if (row.page >= 0) {
        auto* tabs = qobject_cast<TabControl*>(parent);
        if (tabs == nullptr)
          throw std::logic_error(std::string("page control outside the tabs: ") + row.name);
        tabs->add_to_page(row.page, widget);
      }
      control = widget;
    }
    control->setObjectName(QString::fromUtf8(row.name));
    // A repeated name replaces the earlier entry, so children that follow go to the newer control.
    made[row.name] = control;
    wire(row, control);
  }
};

// Creates the widget and sets what is particular to its kind. Geometry, cursor, visibility and
// stacking are common to all widgets and stay in build().
QWidget* Builder::make_widget(const ControlRow& row, QWidget* parent) {
  // The window's font is the fallback, so it has to be set before the build; MainWindow does this
  // ahead of build_form().
  const QFont font = form_font(row.font, window.font());
  const QString text = QString::fromUtf8(row.text);
  switch (row.kind) {
    case ControlKind::push_button: {
      auto* button = new PushButton(text, parent);
      button->setFont(font);
      return button;
    }
    case ControlKind::colour_button: {
      auto* button = new ColourButton(parent);
      button->setText(text);
      button->setFont(font);
      button->set_colours({to_colour(row.text_colour), to_colour(row.background)},
                          {to_colour(row.pressed_text), to_colour(row.pressed_fill)},
                          {to_colour(row.focused_text), to_colour(row.focused_fill)});
      return button;
    }
    case ControlKind::label: {
      QString shown = text;
      // "a\r\nb" becomes "a\nb", so the carriage return of a Windows line end does not reach the
      // label as a character.
      shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      auto* label = new Label(shown, parent);
      label->setFont(font);
      label->setWordWrap(row.flags & kWordWrap);
      // The pitch is worked out from the row's font request, because an installed substitute face
      // may bring a line spacing of its own.
      label->set_line_pitch(form_line_pitch(row.font));
      label->setAlignment(Qt::AlignLeft |
                          ((row.flags & kTopAligned) ? Qt::AlignTop : Qt::AlignVCenter));
      QPalette pal = label->palette();
      // Only colours that the row sets are replaced; an unset one keeps the value already in the
      // palette.
      if (row.background.set()) pal.setColor(QPalette::Window, to_colour(row.background));
      if (row.text_colour.set()) pal.setColor(QPalette::WindowText, to_colour(row.text_colour));
      label->setPalette(pal);
      return label;
    }
    case ControlKind::transparent_label: {
      auto* label = new TransparentLabel(parent);
      label->setText(text);
      label->setFont(font);
      label->set_word_wrap(row.flags & kWordWrap);
      label->set_line_pitch(form_line_pitch(row.font));
      if (row.text_colour.set()) label->set_text_colour(to_colour(row.text_colour));
      return label;
    }
    case ControlKind::picture_box: {
      auto* box = new PictureBox(parent);
      if (row.background.set()) {
        box->set_background(to_colour(row.background));
      } else {
        // The colour is read once, during the build, so the window's palette must have its final
        // background by then.
        box->set_background(window.palette().color(QPalette::Window));
      }
      // `picture` is a function that yields the image bytes; when it is null, the box starts
      // without a picture.
      if (row.picture != nullptr) box->set_picture(blob_bytes(row.picture()));
      return box;
    }
    case ControlKind::shape_box: {
      auto* box = new ShapeBox(parent);
      box->set_fill(to_colour(row.background));
      box->set_outline(to_colour(row.outline), row.outline_width);
      return box;
    }
    case ControlKind::slider: {
      auto* slider = new VolumeSlider(parent);
      return slider;
    }
    case ControlKind::drop_down_list: {
      auto* list = new DeviceList(parent);
      list->setFont(font);
      QPalette pal = list->palette();
      // The same colour goes into several roles, so the list looks alike whichever of them the
      // style draws with. The surface colour below is spread over two roles for the same reason.
      for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        pal.setColor(role, to_colour(row.text_colour));
      }
      for (auto role : {QPalette::Base, QPalette::Button}) {
        pal.setColor(role, to_colour(row.background));
      }
      list->setPalette(pal);
      return list;
    }
    case ControlKind::tab_control: {
      auto* tabs = new TabControl(parent);
      tabs->setFont(font);
      // The pages are added together with the control itself, because build() puts later rows on
      // them by number.
      for (const TabPageRow& page : tab_pages()) {
        tabs->add_page(QString::fromUtf8(page.header), page.header_width);
      }
      // Kept for build_form(), which finishes the tab control once its children exist.
      built.tabs = tabs;
      return tabs;
    }
    // build() handles timers itself. One that came here would leave the switch and end in the
    // exception.
    case ControlKind::timer: break;
  }
  throw std::logic_error(std::string("no widget for control ") + row.name);
}

// Connects `signal` of `sender` to the handler `member`, which may be empty
// when the signal fires (then nothing happens). A sender of another kind
// than the row says is a wrong table: nothing is connected.
template <class Sender, class Signal, class... Args>
void call_on(Sender* sender, Signal signal, const FormHandlers* h,
             std::function<void(Args...)> FormHandlers::*member) {
  if (sender == nullptr) return;
  // The sender is also the context, so the connection ends with it. Args comes from the handler
  // and not from the signal: clicked carries a bool that site_clicked does not take, and Qt lets a
  // slot accept fewer arguments than the signal sends.
  QObject::connect(sender, signal, sender, [h, member](Args... args) {
    if (h->*member) (h->*member)(args...);
  });
}

void Builder::wire(const ControlRow& row, QObject* control) {
  const FormHandlers* h = &handlers;
  auto* button = qobject_cast<QAbstractButton*>(control);
  constexpr auto clicked = &QAbstractButton::clicked;
  switch (row.binding) {
    case Binding::none: break;
    case Binding::play_clip:
    case Binding::stop_playback:
    case Binding::toggle_window:
      // The action a hotkey bound to this row runs as well.
      if (button) {
        QObject::connect(button, clicked, control, [action = click_of(row, *h)] {
          if (action) action();
        });
      }
      break;
    case Binding::site_clicked: call_on(button, clicked, h, &FormHandlers::site_clicked); break;
    case Binding::site_clicked_with_sound: {
      if (built.click_sound == nullptr)
        built.click_sound = new ClickSound(blob_click_sound(), &window);
      ClickSound* click = built.click_sound;
      click->prepare_when_shown(control);
      // The sound starts before the handler, whatever the handler does.
      if (button) QObject::connect(button, clicked, control, [click] { click->play(); });
      call_on(button, clicked, h, &FormHandlers::site_clicked);
      break;
    }
    case Binding::chat_badge_pressed:
      call_on(qobject_cast<TransparentLabel*>(control), &TransparentLabel::left_pressed, h,
              &FormHandlers::chat_badge_pressed);
      call_on(qobject_cast<PictureBox*>(control), &PictureBox::left_pressed, h,
              &FormHandlers::chat_badge_pressed);
      break;
    case Binding::gallery_hover: {
      auto* box = qobject_cast<PictureBox*>(control);
      if (box == nullptr) break;
      box->setMouseTracking(true);
      QObject::connect(box, &PictureBox::mouse_moved, box, [h, box] {
        if (h->gallery_hover) h->gallery_hover(box);
      });
      break;
    }
    case Binding::volume_changed:
      call_on(qobject_cast<VolumeSlider*>(control), &VolumeSlider::position_changed, h,
              &FormHandlers::volume_changed);
      break;
    case Binding::device_selected: {
      auto* list = qobject_cast<DeviceList*>(control);
      // Queued: at delivery the chosen item is the current one.
      QObject::connect(list, &DeviceList::item_selected, control, [h, list] {
        if (h->device_selected) h->device_selected(list->current_value());
      });
    } break;
    case Binding::slideshow_tick:
      call_on(qobject_cast<FormTimer*>(control), &FormTimer::fired, h,
              &FormHandlers::slideshow_tick);
      break;
  }
}

}  // namespace

BuiltForm build_form(QWidget& window, const FormHandlers& handlers) {
  // Comes before any control gets its font, so that the face names already have their substitutes.
  // The constructor of MainWindow calls it too, which does no harm since only the first call acts.
  install_font_substitutes();
  Builder builder{window, handlers, {}, {}};
  for (const ControlRow& row : form_table()) builder.build(row);
  // The header row is drawn by the tab control itself, beneath its pages.
  if (builder.built.tabs != nullptr) {
    // Has to follow the loop: the rows are lowered as they are made, and the widget lowered last
    // lies at the bottom.
    builder.built.tabs->header_bar()->lower();
    builder.built.tabs->set_current_page(0);
  }
  return builder.built;
}

}  // namespace sb
