// RemoteDialog: the small "手机遥控" dialog the window's menu opens. A
// switch (on/off), the address, the QR code of the address with its pairing
// secret, one line on how to use it, and "换一个二维码". It shows the view
// the actions give (ui/remote_panel.h) and knows nothing else.
//
// The switch has the focus when the dialog opens, so Space turns the remote
// on or off. Object names (for tests and accessibility): 远程开关,
// 远程地址, 远程二维码, 换一个二维码, 远程提示.
//
// Thread rules: UI thread only.
#pragma once

#include <QDialog>

#include "ui/remote_panel.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace sb {

class QrCodeView;

class RemoteDialog : public QDialog {
  Q_OBJECT

 public:
  RemoteDialog(RemotePanelActions actions, QWidget* parent = nullptr);
  // Shows the view the actions give now, and brings the dialog forward.
  void open_again();

 private:
  void show_view(const RemotePanelView& view);

  RemotePanelActions actions_;
  QCheckBox* switch_ = nullptr;
  QLabel* address_ = nullptr;
  QrCodeView* code_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* renew_ = nullptr;
};

}  // namespace sb
