/*
 * Puts a wrapped label below the form and resizes the window to fit it. The form's height is taken
 * once at construction and each size is worked out from it, so repeated calls replace the notice's
 * room and never add to it.
 */
#include "ui/qt/shell/window_notice.h"

#include <QLabel>
#include <QWidget>

namespace sb {
namespace {
constexpr int kMargin = 4;
}

WindowNotice::WindowNotice(QWidget& window)
    : window_(window), label_(new QLabel(&window)), form_height_(window.height()) {
  label_->setObjectName(QString::fromLatin1(kObjectName));
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->setAutoFillBackground(true);
  QPalette pal = label_->palette();
  pal.setColor(QPalette::Window, QColor(255, 244, 200));
  pal.setColor(QPalette::WindowText, QColor(160, 0, 0));
  label_->setPalette(pal);
  label_->hide();
}

void WindowNotice::show(const QString& line, const QString& details) {
  const int width = window_.width();
  if (line.isEmpty()) {
    label_->hide();
    window_.setFixedSize(width, form_height_);
    return;
  }
  label_->setText(line);
  label_->setToolTip(details);
  // With a 400 x 490 window the text is 392 wide; if it needs 30 pixels, the label is 32 high and
  // the window becomes 490 + 32 + 4 = 526.
  const int text_width = width - 2 * kMargin;
  const int height = label_->heightForWidth(text_width) + 2;
  label_->setGeometry(kMargin, form_height_, text_width, height);
  label_->show();
  window_.setFixedSize(width, form_height_ + height + kMargin);
}

}  // namespace sb
