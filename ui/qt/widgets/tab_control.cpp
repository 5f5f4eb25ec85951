#include "ui/qt/widgets/tab_control.h"

#include <QPainter>

namespace sb {

namespace {

// Header widths come from the form, not from the style's text metrics.
class FixedWidthTabBar : public QTabBar {
 public:
  FixedWidthTabBar(std::vector<int>* widths, QWidget* parent) : QTabBar(parent), widths_(widths) {}

 protected:
  QSize tabSizeHint(int index) const override {
    const QSize hint = QTabBar::tabSizeHint(index);
    const int width =
        index < static_cast<int>(widths_->size()) ? (*widths_)[std::size_t(index)] : hint.width();
    return {width, kHeaderHeight};
  }
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

  // Headers in the classic look of the form, texts whole (never elided):
  // unselected ones 2 pixels lower, the selected one 2 pixels wider on
  // each side and open towards its page.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& pal = palette();
    const int selected = currentIndex();
    auto draw = [&](int i) {
      QRect r = tabRect(i);
      if (i == selected) {
        r.adjust(-2, 0, 2, 1);
      } else {
        r.adjust(0, 2, 0, 0);
      }
      painter.fillRect(r.adjusted(1, 1, -1, 0), pal.color(QPalette::Window));
      painter.setPen(pal.color(QPalette::Light));
      painter.drawLine(r.left(), r.bottom(), r.left(), r.top() + 2);
      painter.drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
      painter.drawPoint(r.left() + 1, r.top() + 1);
      painter.setPen(pal.color(QPalette::Shadow));
      painter.drawLine(r.right(), r.top() + 2, r.right(), r.bottom());
      painter.drawPoint(r.right() - 1, r.top() + 1);
      painter.setPen(pal.color(QPalette::Dark));
      painter.drawLine(r.right() - 1, r.top() + 2, r.right() - 1, r.bottom());
      painter.setPen(pal.color(QPalette::WindowText));
      painter.setFont(font());
      painter.drawText(r.adjusted(0, 1, 0, 0), Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
    };
    for (int i = 0; i < count(); ++i) {
      if (i != selected) draw(i);
    }
    if (selected >= 0) draw(selected);
  }

 public:
  static constexpr int kHeaderHeight = 22;

 private:
  std::vector<int>* widths_;
};

}  // namespace

TabControl::TabControl(QWidget* parent) : QWidget(parent) {
  auto* bar = new FixedWidthTabBar(&widths_, this);
  bar_ = bar;
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setUsesScrollButtons(false);
  bar_->setElideMode(Qt::ElideNone);
  bar_->move(0, 0);
  connect(bar_, &QTabBar::currentChanged, this, [this](int page) { show_page(page); });
}

int TabControl::add_page(const QString& header, int header_width) {
  widths_.push_back(header_width);
  pages_.emplace_back();
  const int page = bar_->addTab(header);
  // One pixel more than the headers: the selected one covers the frame line.
  bar_->resize(bar_->sizeHint().width(), FixedWidthTabBar::kHeaderHeight + 1);
  return page;
}

void TabControl::add_to_page(int page, QWidget* control) {
  pages_.at(std::size_t(page)).push_back(control);
  control->setVisible(page == current_page());
}

int TabControl::page_count() const { return static_cast<int>(pages_.size()); }
int TabControl::current_page() const { return bar_->currentIndex(); }
void TabControl::set_current_page(int page) { bar_->setCurrentIndex(page); }
QString TabControl::header_text(int page) const { return bar_->tabText(page); }

const std::vector<QWidget*>& TabControl::page_controls(int page) const {
  return pages_.at(std::size_t(page));
}

void TabControl::show_page(int page) {
  if (page == shown_) return;
  // Hide first, then show: the two pages never show together.
  if (shown_ >= 0 && shown_ < page_count()) {
    for (QWidget* w : pages_[std::size_t(shown_)]) w->hide();
  }
  if (page >= 0 && page < page_count()) {
    for (QWidget* w : pages_[std::size_t(page)]) w->show();
  }
  shown_ = page;
}

void TabControl::paintEvent(QPaintEvent*) {
  // The page's raised frame below the header row, open under the selected
  // header (which the header row draws over it).
  QPainter painter(this);
  const QPalette& pal = palette();
  const QRect r = rect().adjusted(0, FixedWidthTabBar::kHeaderHeight, 0, 0);
  painter.fillRect(r, pal.color(QPalette::Window));
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(pal.color(QPalette::Shadow));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
  painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
}

}  // namespace sb
