#include "platform/temporary_names.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <random>
#include <string_view>

#include "platform/utf8_path.h"

namespace sb {
namespace {

constexpr std::string_view kSuffix = ".tmp";

// UTF-8 on every platform: a narrow string() mangles 配置.ini on Windows.
std::string prefix_of(const std::filesystem::path& target) {
  return "." + path_utf8(target.filename()) + ".";
}

std::uint64_t mixed(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

std::string temporary_name(const std::filesystem::path& target, std::uint64_t token) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits(16, '0');
  // Fills from the right, four bits at a time, keeping leading zeros: token 0x1f for "a.ini" gives
  // ".a.ini.000000000000001f.tmp".
  for (int i = 15; i >= 0; --i, token >>= 4) digits[static_cast<std::size_t>(i)] = kHex[token & 15];
  return prefix_of(target) + digits + std::string(kSuffix);
}

bool is_temporary_name_of(const std::filesystem::path& target, const std::string& file_name) {
  const std::string prefix = prefix_of(target);
  // Demands at least one token character and keeps the length below from wrapping. ".a.ini.tmp"
  // passes both affix tests because they share a dot, but its 10 characters are not more than 7 +
  // 4.
  if (file_name.size() <= prefix.size() + kSuffix.size()) return false;
  if (!file_name.starts_with(prefix) || !file_name.ends_with(kSuffix)) return false;
  const std::string_view token = std::string_view(file_name).substr(
      prefix.size(), file_name.size() - prefix.size() - kSuffix.size());
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.')) return false;
  return true;
}

std::uint64_t random_temporary_token() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t seed = 0;
  try {
    std::random_device device;
    seed = (std::uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    // What random_device throws when the system has no random source for it
    // (std::system_error or std::runtime_error, both std::exception). The
    // clock and the counter below still differ per call, so a token is still
    // drawn and nothing needs saying.
  }
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  return mixed(seed ^ mixed(now ^ counter.fetch_add(1) ^ reinterpret_cast<std::uintptr_t>(&seed)));
}

}  // namespace sb
