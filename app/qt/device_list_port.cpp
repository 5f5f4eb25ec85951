/*
 * Adapts the output-device logic to the Qt list: UTF-8 item texts become QString, and values and
 * positions pass unchanged.
 */
#include "app/qt/device_list_port.h"

#include "ui/qt/widgets/device_list.h"

namespace sb {

void DeviceListWidgetPort::add_item(const std::string& text, int value) {
  list_.add_item(QString::fromStdString(text), value);
}
void DeviceListWidgetPort::set_current_item(int position) { list_.set_current_item(position); }
std::optional<int> DeviceListWidgetPort::current_value() const { return list_.current_value(); }

}  // namespace sb
