// PairingSecret: what a phone or a script must show to use the remote.
//
// 192 bits from the system's random source, written as 32 characters of
// base64url (A-Z a-z 0-9 - _), which go into a URL fragment and an
// Authorization header unchanged. A new secret replaces the old one at once;
// the old one opens nothing any more.
//
// Kept in a file of its own in the per-user settings folder (secret_file.h),
// readable by the user only, never beside the program and never in 配置.ini.
//
// Thread rules: a plain value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "remote/random_source.h"

namespace sb {

inline constexpr std::size_t kPairingSecretBytes = 24;
inline constexpr std::size_t kPairingSecretLength = 32;  // base64url characters

class PairingSecret {
 public:
  // A new secret from `random`, or the reason there is none.
  static Status make(RandomSource& random, PairingSecret* secret);
  // The secret written as `text`, or nothing when it is not one (wrong
  // length or a character outside base64url; blanks around it are ignored).
  static std::optional<PairingSecret> from_text(std::string_view text);

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Is `given` this secret? Takes the same time wherever the first
  // difference lies.
  bool matches(std::string_view given) const;

 private:
  std::string text_;
};

// The page's address with the secret in its fragment, which browsers never
// send to a server: "http://ADDRESS:PORT/#k=SECRET".
std::string pairing_url(std::string_view address, int port, const PairingSecret& secret);

}  // namespace sb
