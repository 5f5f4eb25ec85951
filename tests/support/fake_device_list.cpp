/*
 * Keeps the items in order with an optional current position, and reports each add or set to the
 * observer if there is one.
 */
#include "tests/support/fake_device_list.h"

namespace sb {

void FakeDeviceList::add_item(const std::string& text, int value) {
  items.emplace_back(text, value);
  if (observer) observer("add_item(" + items.back().first + "," + std::to_string(value) + ")");
}

void FakeDeviceList::set_current_item(int position) {
  if (observer) observer("set_current_item(" + std::to_string(position) + ")");
  const int count = static_cast<int>(items.size());
  // With 3 items, 7 becomes 2; -1 leaves no current item.
  if (count == 0 || position < 0) current_.reset();
  else current_ = position >= count ? count - 1 : position;
}

std::optional<int> FakeDeviceList::current_value() const {
  if (!current_) return std::nullopt;
  return items[static_cast<std::size_t>(*current_)].second;
}

}  // namespace sb
