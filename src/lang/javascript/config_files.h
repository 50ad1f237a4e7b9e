// The file-system access of the project-configuration readers: the files an
// "extends" chain names and the workspace markers above a package. Tests
// substitute an in-memory tree.
#pragma once

#include <filesystem>
#include <string>

namespace vrn {

namespace fs = std::filesystem;

class ConfigFiles {
 public:
  virtual ~ConfigFiles() = default;
  // Reads a regular file as UTF-8 text; false when it is missing, not a
  // regular file, larger than kConfigFileLimit, unreadable or not UTF-8.
  virtual bool read_text(const fs::path& path, std::string* out) const = 0;
  // True when an entry of any kind exists at the path (links followed).
  virtual bool exists(const fs::path& path) const = 0;
};

// The real file system.
const ConfigFiles& disk_config_files();

}  // namespace vrn
