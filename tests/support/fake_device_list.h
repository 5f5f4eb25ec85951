// FakeDeviceList: the device list (组合框1) for tests, with the list's own
// clamping of the current item; an item put in before the current one, or
// the current one removed, moves it as a combo box does. Each operation can be reported to an
// observer as text, e.g. "add_item(扬声器,2)", "set_current_item(0)".
// Thread rules: one thread, like the widget it stands for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/output_device_selector.h"

namespace sb {

class FakeDeviceList final : public DeviceListPort {
 public:
  void add_item(const std::string& text, int value) override;
  void insert_item(int position, const std::string& text, int value) override;
  void remove_item(int position) override;
  void set_item(int position, const std::string& text, int value) override;
  void set_current_item(int position) override;
  int current_item() const override { return current_.value_or(-1); }
  // The items' texts, in order.
  std::vector<std::string> texts() const;
  // The current item's value, as the list hands it to the pick's handler.
  std::optional<int> current_value() const;

  // As the user picking an item: sets the current position, no clamping.
  void pick(int position) { current_ = position; }

  std::vector<std::pair<std::string, int>> items;  // UTF-8 text, value
  std::optional<int> current_position() const { return current_; }
  std::function<void(const std::string&)> observer;

 private:
  std::optional<int> current_;
};

}  // namespace sb
