// TabControl: 选择夹1. A row of page headers along its top and the page
// controls as its own direct children, in its own coordinates (y counted
// from its top, header row included). Only the selected page's controls are
// visible; switching pages hides the old page's controls and shows the new
// page's, which keep their places and states. UI thread only.
#pragma once

#include <QTabBar>
#include <QWidget>
#include <vector>

namespace sb {

class TabControl : public QWidget {
  Q_OBJECT

 public:
  explicit TabControl(QWidget* parent = nullptr);

  // Appends a header of the given text and width in pixels.
  int add_page(const QString& header, int header_width);
  // Makes `control` (a direct child) belong to `page`.
  void add_to_page(int page, QWidget* control);

  int page_count() const;
  int current_page() const;
  void set_current_page(int page);
  QString header_text(int page) const;
  // The header row (for tests that click a header).
  QTabBar* header_bar() const { return bar_; }
  const std::vector<QWidget*>& page_controls(int page) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void show_page(int page);

  QTabBar* bar_;
  std::vector<std::vector<QWidget*>> pages_;
  std::vector<int> widths_;
  int shown_ = -1;
};

}  // namespace sb
