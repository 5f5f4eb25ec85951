// The output-device logic's view of the window's device list 组合框1, over
// the toolkit's DeviceList (UTF-8 item texts, as the logic gives them).
// UI thread only, like the list.
#pragma once

#include <string>

#include "audio/output_device_selector.h"

namespace sb {

template <class List>
class DeviceListOf final : public DeviceListPort {
 public:
  explicit DeviceListOf(List& list) : list_(list) {}
  void add_item(const std::string& text, int value) override { list_.add_item(text, value); }
  void insert_item(int position, const std::string& text, int value) override {
    list_.insert_item(position, text, value);
  }
  void remove_item(int position) override { list_.remove_item(position); }
  void set_item(int position, const std::string& text, int value) override {
    list_.set_item(position, text, value);
  }
  void set_current_item(int position) override { list_.set_current_item(position); }
  int current_item() const override { return list_.current_item(); }

 private:
  List& list_;
};

}  // namespace sb
