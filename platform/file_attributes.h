// Seam for file attributes. The engine library file is marked hidden (and
// nothing else) at every start. Linux has no hidden attribute, so its backend
// sets nothing, but the step is still called; Windows sets FILE_ATTRIBUTE_HIDDEN
// alone. Failures are ignored.
#pragma once

#include <filesystem>

namespace sb {

class FileAttributes {
 public:
  virtual ~FileAttributes() = default;
  virtual void set_hidden_only(const std::filesystem::path& file) = 0;
};

// This platform's backend; lives for the whole process.
FileAttributes& platform_file_attributes();

}  // namespace sb
