/*
 * Joins a tab bar to per-page lists of widgets, without a container widget for a page. add_page
 * adds a header and an empty list, add_to_page files a control under it, and the bar's
 * currentChanged signal leads to show_page, which swaps the visible set. The bar reads header
 * widths from widths_, so that vector and the bar's tabs have to stay in the same order.
 */
#include "ui/widgets/tab_control.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

namespace sb {

namespace {

// Header widths come from the form, not from the style's text metrics.
class FixedWidthTabBar : public QTabBar {
 public:
  FixedWidthTabBar(std::vector<int>* widths, QWidget* parent) : QTabBar(parent), widths_(widths) {}

 protected:
  QSize tabSizeHint(int index) const override {
    const QSize hint = QTabBar::tabSizeHint(index);
    // A tab without a stored width falls back to the style's own hint.
    const int width = index < static_cast<int>(widths_->size()) ? (*widths_)[std::size_t(index)]
                                                                : hint.width();
    return {width, kHeaderHeight};
  }
  // Keeps the bar from squeezing a tab below its given width.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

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
  // Width and page list go in before addTab: it asks for the tab's size, and the first tab becomes
  // current at once, which calls show_page(0).
  widths_.push_back(header_width);
  pages_.emplace_back();
  const int page = bar_->addTab(header);
  bar_->resize(bar_->sizeHint().width(), FixedWidthTabBar::kHeaderHeight);
  return page;
}

void TabControl::add_to_page(int page, QWidget* control) {
  pages_.at(std::size_t(page)).push_back(control);
  // A control filed under a page that is not current is hidden until show_page reaches it.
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
  // The page frame below the header row.
  QPainter painter(this);
  QStyleOptionTabWidgetFrame option;
  option.initFrom(this);
  // Starts at y = 22 - 1 = 21, so the frame overlaps the header row by one pixel.
  option.rect = rect().adjusted(0, FixedWidthTabBar::kHeaderHeight - 1, 0, 0);
  option.shape = QTabBar::RoundedNorth;
  option.tabBarSize = bar_->size();
  option.selectedTabRect = bar_->tabRect(bar_->currentIndex());
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

}  // namespace sb
