#include "remote/secret_store.h"

#include <utility>

#include "platform/utf8_path.h"

namespace sb {

SecretLoad renew_secret(SecretStore& store, RandomSource& random,
                        const std::filesystem::path& file) {
  SecretLoad load;
  load.made_new = true;
  load.status = PairingSecret::make(random, &load.secret);
  if (!load.status.ok()) return load;
  load.status = store.write(file, load.secret.text() + "\n");
  return load;
}

SecretLoad load_or_make_secret(SecretStore& store, RandomSource& random,
                               const std::filesystem::path& file) {
  std::string text;
  bool absent = false, private_to_user = false;
  Status read = store.read(file, &text, &absent, &private_to_user);
  if (read.ok() && private_to_user) {
    if (std::optional<PairingSecret> kept = PairingSecret::from_text(text)) {
      SecretLoad load;
      load.secret = std::move(*kept);
      return load;
    }
  }
  SecretLoad load = renew_secret(store, random, file);
  // A missing file is the first start, nothing to tell; a failed write says
  // more than the reason the old file was not used.
  if (load.status.ok() && !absent) {
    if (!read.ok()) {
      load.status = read;
    } else if (!private_to_user) {
      load.status = Status::failure("read " + path_utf8(file), 0,
                                    "others could read the kept secret: a new one was made");
    } else {
      load.status = Status::failure("read " + path_utf8(file), 0,
                                    "the kept secret was damaged: a new one was made");
    }
  }
  return load;
}

}  // namespace sb
