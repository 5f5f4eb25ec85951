// AssetBlob: a block of bytes built into the program's read-only data.
//
// Layout at `base`: a little-endian 32-bit dimension count (always 1), a
// little-endian 32-bit byte length n, then n bytes of payload. Blobs live as
// long as the process and are never copied or freed; a consumer takes the
// payload's address and length. Cheap to copy; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace sb {

class AssetBlob {
 public:
  constexpr AssetBlob() = default;
  constexpr explicit AssetBlob(const unsigned char* base) : base_(base) {}

  bool empty() const { return base_ == nullptr; }
  std::int32_t dimension_count() const { return field(0); }
  // Payload length from the blob's header.
  std::uint32_t size() const { return base_ ? static_cast<std::uint32_t>(field(4)) : 0; }
  // Address of the payload's first byte.
  const unsigned char* data() const { return base_ ? base_ + 8 : nullptr; }
  std::span<const unsigned char> bytes() const { return {data(), size()}; }
  const unsigned char* base() const { return base_; }

  friend bool operator==(const AssetBlob& a, const AssetBlob& b) { return a.base_ == b.base_; }

 private:
  std::int32_t field(std::size_t offset) const {
    unsigned char b[4];
    std::memcpy(b, base_ + offset, 4);  // blobs lie back to back: no alignment
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                     std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
  }
  const unsigned char* base_ = nullptr;
};

// A Clip is an AssetBlob whose payload is a complete MP3 file.
using Clip = AssetBlob;

}  // namespace sb
