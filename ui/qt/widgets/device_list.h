// DeviceList: the drop-down list 组合框1 (pick only, no typing; the dropped
// list is at least 160 pixels tall). Each item carries a 32-bit value.
//
// item_selected fires once after the user confirmed a choice, through the
// event queue (so after the list has closed, with the chosen item current).
// It does not fire when the program sets the current item. UI thread only.
#pragma once

#include <QComboBox>
#include <optional>
#include <string>

namespace sb {

class DeviceList : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int kMinDroppedHeight = 160;

  explicit DeviceList(QWidget* parent = nullptr);

  void add_item(const QString& text, int value);
  void add_item(const std::string& utf8, int value) {
    add_item(QString::fromStdString(utf8), value);
  }
  // From code, as the outputs come and go; none of them fires item_selected.
  // An item put in before the current one, or the current one removed,
  // moves the current item as a list does: the caller sets it again.
  void insert_item(int position, const std::string& utf8, int value);
  void remove_item(int position);
  void set_item(int position, const std::string& utf8, int value);
  // Selects item `position` from code: beyond the last selects the last,
  // -1 or below selects none, and an empty list has none. Fires nothing.
  void set_current_item(int position);
  // The current item's index, -1 for none.
  int current_item() const { return currentIndex(); }
  // The current item's value, or nothing when no item is current.
  std::optional<int> current_value() const;

  void showPopup() override;

 signals:
  void item_selected();
};

}  // namespace sb
