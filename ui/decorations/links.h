// The web-site buttons and the chat badge: addresses handed to the desktop's
// handler for their scheme. Nothing looks at what becomes of a request and
// nothing is reported on failure.
//
// Thread rules: UI thread (the window waits while a request is handed over).
#pragma once

#include <functional>
#include <string>

namespace sb {

// The desktop's address handler as the links see it.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Hands `address` (UTF-8, possibly empty) over and returns; never throws.
  virtual void open_url(const std::string& address) = 0;
};

// Both web-site buttons (超级按钮2, 超级按钮3): the portal's start page, then the
// download page, the second whatever became of the first.
void on_site_button_clicked(UrlOpener& opener);

// A left press on the chat badge (图片框8 or 透明标签5): opens the current text
// of the hidden chat-link label (透明标签4), also when it is empty.
void on_chat_badge_pressed(UrlOpener& opener, const std::function<std::string()>& chat_link_text);

}  // namespace sb
