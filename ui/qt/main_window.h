// MainWindow: the program's only top-level window, built from the control
// table (form_table.h) by the form builder.
//
// Every control is a child widget (or, for 时钟1, a child QObject) whose
// object name is its control name, so control<T>("图片框4") finds it anywhere
// in the window. The page controls are children of 选择夹1, 透明标签3 a child
// of 外形框1, all others children of the window.
//
// The window does not run the creation sequence itself: the program runs it
// once right after constructing and showing the window, before the event
// loop; apply_visual_style() is one of its steps.
//
// Thread rules: construct, use and destroy on the UI thread only. Workers hand
// changes over with a queued QMetaObject::invokeMethod.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string_view>

#include "ui/form_handlers.h"

namespace sb {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Client area. The form's outer size of 402 x 516 counts a one-pixel frame
  // on each side and a caption; what the controls need is 400 wide (the tab
  // control spans 0..400) and 486 high (the lowest controls end at 486), so
  // the client area is 400 x 490: 402 less the frame, and 4 pixels spare
  // below the bottom row as the form had. The window manager adds its own
  // frame and caption around it.
  static constexpr int kClientWidth = 400;
  static constexpr int kClientHeight = 490;

  explicit MainWindow(FormHandlers handlers, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The control named utf8_name (e.g. "图片框4") of type T, or nullptr.
  template <class T>
  T* control(std::string_view utf8_name) const {
    return findChild<T*>(
        QString::fromUtf8(utf8_name.data(), static_cast<qsizetype>(utf8_name.size())));
  }

  // Switches on the XP-look skin (silver) of the push buttons and the
  // drop-down list: gradient faces, thin frames, the list's 1-pixel frame.
  // The tab control, the slider and the colour buttons keep their own look.
  // Idempotent.
  void apply_visual_style();
  bool visual_style_applied() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // A right-click on a free spot: the menu with kRemoteMenuItem, when the
  // handlers have open_remote.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace sb
