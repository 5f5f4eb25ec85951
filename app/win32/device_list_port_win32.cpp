/*
 * Forwards the output-device logic's calls unchanged to the window's list widget, so that logic
 * never touches the widget type itself.
 */
#include "app/win32/device_list_port_win32.h"

#include "ui/win32/widgets/device_list.h"

namespace sb {

void DeviceListWin32Port::add_item(const std::string& text, int value) { list_.add_item(text, value); }
void DeviceListWin32Port::set_current_item(int position) { list_.set_current_item(position); }
std::optional<int> DeviceListWin32Port::current_value() const { return list_.current_value(); }

}  // namespace sb
