/*
 * Passes each call of the output-device logic straight on to the window's list widget, adding no
 * checks.
 */
#include "app/device_list_port.h"

#include "ui/widgets/device_list.h"

namespace sb {

void DeviceListWidgetPort::add_item(const QString& text, int value) { list_.add_item(text, value); }
void DeviceListWidgetPort::set_current_item(int position) { list_.set_current_item(position); }
std::optional<int> DeviceListWidgetPort::current_value() const { return list_.current_value(); }

}  // namespace sb
