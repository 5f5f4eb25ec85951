#include "ui/qt/remote_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace sb {

// Draws a QR code's modules, black on white, with the four modules of quiet
// zone a reader needs, in whole pixels per module so that it stays sharp.
class QrCodeView : public QWidget {
 public:
  static constexpr int kSide = 232;  // pixels

  explicit QrCodeView(QWidget* parent) : QWidget(parent) { setFixedSize(kSide, kSide); }

  void set_code(int size, std::vector<bool> dark) {
    size_ = size;
    dark_ = std::move(dark);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), size_ > 0 ? Qt::white : palette().color(QPalette::Window));
    if (size_ <= 0 || dark_.size() != static_cast<std::size_t>(size_ * size_)) return;
    const int with_margin = size_ + 8;
    const int module = std::max(1, kSide / with_margin);
    const int origin = (kSide - module * size_) / 2;
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        if (dark_[static_cast<std::size_t>(y * size_ + x)])
          painter.fillRect(origin + x * module, origin + y * module, module, module, Qt::black);
      }
    }
  }

 private:
  int size_ = 0;
  std::vector<bool> dark_;
};

RemoteDialog::RemoteDialog(RemotePanelActions actions, QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("远程对话框"));
  setWindowTitle(QString::fromUtf8(kRemoteDialogTitle));
  auto* layout = new QVBoxLayout(this);

  switch_ = new QCheckBox(QString::fromUtf8(kRemoteSwitchText), this);
  switch_->setObjectName(QStringLiteral("远程开关"));
  layout->addWidget(switch_);

  address_ = new QLabel(this);
  address_->setObjectName(QStringLiteral("远程地址"));
  address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(address_);

  code_ = new QrCodeView(this);
  code_->setObjectName(QStringLiteral("远程二维码"));
  layout->addWidget(code_, 0, Qt::AlignHCenter);

  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("远程提示"));
  problem_->setWordWrap(true);
  layout->addWidget(problem_);

  auto* how_to = new QLabel(QString::fromUtf8(kRemoteHowTo), this);
  how_to->setWordWrap(true);
  layout->addWidget(how_to);

  renew_ = new QPushButton(QString::fromUtf8(kRemoteRenewText), this);
  renew_->setObjectName(QStringLiteral("换一个二维码"));
  renew_->setAutoDefault(false);
  layout->addWidget(renew_, 0, Qt::AlignRight);

  setFixedWidth(QrCodeView::kSide + 48);
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
    if (actions_.switch_to) show_view(actions_.switch_to(on));
  });
  connect(renew_, &QPushButton::clicked, this, [this] {
    if (actions_.renew) show_view(actions_.renew());
  });
  open_again();
}

void RemoteDialog::open_again() {
  if (actions_.view) show_view(actions_.view());
  show();
  raise();
  activateWindow();
  switch_->setFocus();
}

void RemoteDialog::show_view(const RemotePanelView& view) {
  switch_->setChecked(view.on);
  address_->setText(view.on ? QString::fromStdString(view.address)
                            : QString::fromUtf8(kRemoteOffText));
  code_->set_code(view.on ? view.qr_size : 0, view.on ? view.qr_dark : std::vector<bool>{});
  problem_->setText(QString::fromStdString(view.problem));
  problem_->setVisible(!view.problem.empty());
  renew_->setEnabled(view.on);
  // The problem line comes and goes: the dialog takes the height its lines need.
  layout()->activate();
  resize(width(), heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
}

}  // namespace sb
