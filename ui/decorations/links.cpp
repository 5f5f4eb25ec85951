/*
 * Turns clicks into requests to the opener, fetching the chat address only at the moment of the
 * press.
 */
#include "ui/decorations/links.h"

#include "assets/links_config.h"

namespace sb {

void on_site_button_clicked(UrlOpener& opener) {
  opener.open_url(kPortalStartUrl);
  opener.open_url(kDownloadPageUrl);
}

void on_chat_badge_pressed(UrlOpener& opener, const std::function<std::string()>& chat_link_text) {
  // Calling an empty std::function would throw, so it counts as an empty address.
  opener.open_url(chat_link_text ? chat_link_text() : std::string());
}

}  // namespace sb
