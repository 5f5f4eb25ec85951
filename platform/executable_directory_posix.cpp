/*
 * Finds the executable's folder and changes directory through error_code overloads, so a
 * filesystem failure returns empty or false instead of throwing.
 */
#include "platform/executable_directory.h"

#include <system_error>

namespace sb {

std::filesystem::path executable_directory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  // A link reading /opt/sb/board gives /opt/sb.
  return exe.parent_path();
}

bool enter_directory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  return !ec;
}

}  // namespace sb
