#include "tests/support/fake_device_list.h"

namespace sb {

void FakeDeviceList::add_item(const std::string& text, int value) {
  items.emplace_back(text, value);
  if (observer) observer("add_item(" + items.back().first + "," + std::to_string(value) + ")");
}

void FakeDeviceList::insert_item(int position, const std::string& text, int value) {
  items.insert(items.begin() + position, {text, value});
  if (current_ && *current_ >= position) ++*current_;
  if (observer) observer("insert_item(" + std::to_string(position) + "," + text + ")");
}

void FakeDeviceList::remove_item(int position) {
  items.erase(items.begin() + position);
  // A combo box keeps an index past the removed item, or none when it was it.
  if (current_ && *current_ == position) current_.reset();
  else if (current_ && *current_ > position) --*current_;
  if (observer) observer("remove_item(" + std::to_string(position) + ")");
}

void FakeDeviceList::set_item(int position, const std::string& text, int value) {
  items[static_cast<std::size_t>(position)] = {text, value};
  if (observer) observer("set_item(" + std::to_string(position) + "," + text + ")");
}

std::vector<std::string> FakeDeviceList::texts() const {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.first);
  return out;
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
