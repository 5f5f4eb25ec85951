#include "ui/qt/widgets/device_list.h"

#include <QAbstractItemView>

namespace sb {

DeviceList::DeviceList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  // Queued, so the handler runs after the list has closed, as a posted
  // notification would. activated() comes only from the user.
  connect(this, &QComboBox::activated, this, &DeviceList::item_selected, Qt::QueuedConnection);
}

void DeviceList::add_item(const QString& text, int value) { addItem(text, value); }

void DeviceList::insert_item(int position, const std::string& utf8, int value) {
  insertItem(position, QString::fromStdString(utf8), value);
}

void DeviceList::remove_item(int position) { removeItem(position); }

void DeviceList::set_item(int position, const std::string& utf8, int value) {
  setItemText(position, QString::fromStdString(utf8));
  setItemData(position, value);
}

void DeviceList::set_current_item(int position) {
  if (count() == 0 || position < 0) {
    setCurrentIndex(-1);
    return;
  }
  setCurrentIndex(position >= count() ? count() - 1 : position);
}

std::optional<int> DeviceList::current_value() const {
  if (currentIndex() < 0) return std::nullopt;
  return currentData().toInt();
}

void DeviceList::showPopup() {
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  if (popup != window() && popup->height() < kMinDroppedHeight) {
    popup->resize(popup->width(), kMinDroppedHeight);
  }
}

}  // namespace sb
