// The output-device logic's view of the window's device list 组合框1.
// UI thread only, like the list.
#pragma once

#include "audio/output_device_selector.h"

namespace sb {

class DeviceList;

class DeviceListWin32Port final : public DeviceListPort {
 public:
  explicit DeviceListWin32Port(DeviceList& list) : list_(list) {}
  void add_item(const std::string& text, int value) override;
  void set_current_item(int position) override;
  std::optional<int> current_value() const override;

 private:
  DeviceList& list_;
};

}  // namespace sb
