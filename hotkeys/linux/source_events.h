#pragma once
// What an opened keyboard source reports later, on the UI thread. Its own
// header so that the sources and the table that chooses among them do not
// include each other.

#include <functional>
#include <string>
#include <vector>

#include "hotkeys/hotkey_reach.h"

namespace sb {

struct SourceEvents {
  // The desktop answered with the keys it granted (the portal).
  std::function<void(std::vector<GrantedKey>)> granted;
  // The source cannot see the keyboard any more and never will.
  std::function<void(std::string why)> failed;
};

}  // namespace sb
