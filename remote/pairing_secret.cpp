#include "remote/pairing_secret.h"

#include <array>

namespace sb {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool is_base64url(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

Status PairingSecret::make(RandomSource& random, PairingSecret* secret) {
  std::array<unsigned char, kPairingSecretBytes> bytes{};
  Status status = random.fill(bytes);
  if (!status.ok()) return status;
  std::string text;
  // 24 bytes are 8 groups of 3, each 4 characters: no padding.
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(v >> shift) & 63];
  }
  bytes.fill(0);
  secret->text_ = std::move(text);
  return Status::success();
}

std::optional<PairingSecret> PairingSecret::from_text(std::string_view text) {
  text = trimmed(text);
  if (text.size() != kPairingSecretLength) return std::nullopt;
  for (char c : text) {
    if (!is_base64url(c)) return std::nullopt;
  }
  PairingSecret secret;
  secret.text_ = std::string(text);
  return secret;
}

bool PairingSecret::matches(std::string_view given) const {
  if (text_.empty()) return false;
  // Every byte of the secret is looked at whatever `given` holds; only the
  // length (which is no secret) decides the loop.
  unsigned diff = given.size() != text_.size() ? 1u : 0u;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    diff |= g ^ static_cast<unsigned char>(text_[i]);
  }
  return diff == 0;
}

std::string pairing_url(std::string_view address, int port, const PairingSecret& secret) {
  return "http://" + std::string(address) + ":" + std::to_string(port) + "/#k=" + secret.text();
}

}  // namespace sb
