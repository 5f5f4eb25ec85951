// SecretStore: where the pairing secret is kept between runs.
//
// One small file, kSecretFileName, in the board's per-user settings folder
// (Linux $XDG_CONFIG_HOME/qinglan-soundboard, Windows %APPDATA%\...), never
// beside the program and never in 配置.ini: a copied board carries no
// secret. The file holds the secret's text and a line end, and only its
// owner may read or write it (Linux: mode 0600, created so from the first
// byte; Windows: the ACL of the user's %APPDATA%, which the file inherits),
// written through a temporary and moved into place. The secret is kept in
// the clear rather than as a hash because the dialog shows it as a QR code
// again on every opening; the file's mode is what guards it, as with a
// user's SSH keys.
//
// A file that others could read, that someone else owns, or a link in its
// place is not trusted: load_or_make_secret() makes a new secret over it.
//
// Thread rules: plain functions and a stateless store; callers serialise
// writes of one file (the UI thread does them).
#pragma once

#include <filesystem>
#include <string>

#include "platform/status.h"
#include "remote/pairing_secret.h"
#include "remote/random_source.h"

namespace sb {

inline constexpr const char* kSecretFileName = "remote-secret";

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // This platform's store (linux/secret_store_linux.cpp,
  // win32/secret_store_win32.cpp); lives for the whole process.
  static SecretStore& system();

  // The file's text (at most a few hundred bytes) into *text. *absent tells
  // a missing file from a failure; *private_to_user is false when anyone but
  // its owner (this user) may read or write it.
  virtual Status read(const std::filesystem::path& file, std::string* text, bool* absent,
                      bool* private_to_user) = 0;
  // `text` as the whole file, readable and writable by this user only;
  // creates the folder when missing. A failure leaves the old file as it was.
  virtual Status write(const std::filesystem::path& file, const std::string& text) = 0;
};

struct SecretLoad {
  PairingSecret secret;  // empty only when the random source failed
  bool made_new = false;
  // Why an old file could not be used or a new one not kept; the secret
  // above still works for this run when it is not empty.
  Status status;
};

// The kept secret, or a new one written in its place when there is none, it
// is damaged, or others can read it.
SecretLoad load_or_make_secret(SecretStore& store, RandomSource& random,
                               const std::filesystem::path& file);
// A new secret written over the old one ("换一个二维码").
SecretLoad renew_secret(SecretStore& store, RandomSource& random,
                        const std::filesystem::path& file);

}  // namespace sb
