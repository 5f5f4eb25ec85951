#include "remote/qr_code.h"

#include <qrencode.h>

#include <cerrno>
#include <string>

namespace sb {

Status make_qr_code(std::string_view text, QrCode* code) {
  *code = QrCode{};
  const std::string copy(text);
  errno = 0;
  QRcode* made =
      QRcode_encodeData(static_cast<int>(copy.size()),
                        reinterpret_cast<const unsigned char*>(copy.data()), 0, QR_ECLEVEL_M);
  if (made == nullptr) {
    int error = errno;
    return Status::failure(
        "make a QR code of " + std::to_string(text.size()) + " bytes", error,
        error == ERANGE ? "the text is too long for a QR code" : "libqrencode could not make it");
  }
  code->size = made->width;
  code->dark.resize(static_cast<std::size_t>(made->width) * static_cast<std::size_t>(made->width));
  for (std::size_t i = 0; i < code->dark.size(); ++i) code->dark[i] = (made->data[i] & 1) != 0;
  QRcode_free(made);
  return Status::success();
}

}  // namespace sb
