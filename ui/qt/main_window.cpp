#include "ui/qt/main_window.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabBar>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "ui/qt/form_builder.h"
#include "ui/qt/form_fonts.h"
#include "ui/form_table.h"
#include "ui/qt/xp_style.h"
#include "ui/remote_panel.h"

namespace sb {

struct MainWindow::Impl {
  FormHandlers handlers;
  BuiltForm form;
  std::unique_ptr<XpStyle> xp;
};

namespace {
// Caption with system menu, minimise and close boxes; no maximise box.
constexpr Qt::WindowFlags kFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;
}  // namespace

MainWindow::MainWindow(FormHandlers handlers, QWidget* parent)
    : QWidget(parent, kFrameFlags), d_(std::make_unique<Impl>()) {
  d_->handlers = std::move(handlers);
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  setFixedSize(kClientWidth, kClientHeight);
  install_font_substitutes();
  setFont(default_gui_font());
  // The window's own background is the button face.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);
  // Moves over the window's own surface are an event of the form.
  setMouseTracking(true);

  d_->form = build_form(*this, d_->handlers);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
  }
}

MainWindow::~MainWindow() {
  // The controls use the style: let them go before it.
  const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
}

void MainWindow::apply_visual_style() {
  if (d_->xp) return;
  d_->xp = std::make_unique<XpStyle>();
  for (QPushButton* button : findChildren<QPushButton*>()) button->setStyle(d_->xp.get());
  for (QComboBox* list : findChildren<QComboBox*>()) list->setStyle(d_->xp.get());
}

bool MainWindow::visual_style_applied() const { return d_->xp != nullptr; }

void MainWindow::closeEvent(QCloseEvent* event) {
  // The handler gives no answer: the window closes.
  if (d_->handlers.close_query) d_->handlers.close_query();
  event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  // Moves over controls that do not track the mouse arrive here too; only
  // the window's own surface counts.
  if (childAt(event->position().toPoint()) == nullptr && d_->handlers.window_hover) {
    d_->handlers.window_hover();
  }
  event->accept();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Controls that take no right-click pass it up to here. A spot is free
  // unless a control one acts on lies under it (a button, the slider, the
  // list, or any control with an event of its own, such as the chat badge,
  // whose right button opens nothing): the menu never stands in for them.
  QWidget* under = childAt(event->pos());
  for (QWidget* w = under; w != nullptr && w != this; w = w->parentWidget()) {
    const ControlRow* row = form_row(w->objectName().toStdString());
    if ((row != nullptr && row->binding != Binding::none) || qobject_cast<QAbstractButton*>(w) ||
        qobject_cast<QAbstractSlider*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QTabBar*>(w)) {
      event->ignore();
      return;
    }
  }
  if (!d_->handlers.open_remote) {
    event->ignore();
    return;
  }
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("窗口菜单"));
  QAction* remote = menu.addAction(QString::fromUtf8(kRemoteMenuItem));
  if (menu.exec(event->globalPos()) == remote) d_->handlers.open_remote();
  event->accept();
}

}  // namespace sb
