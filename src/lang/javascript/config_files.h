// The file-system access of the project-configuration readers: the files an
// "extends" chain names and the workspace markers above a package, and where
// the files they cannot use are noted. Tests substitute an in-memory tree.
#pragma once

#include <filesystem>
#include <string>

#include "support/project_file.h"

namespace vrn {

namespace fs = std::filesystem;

class ConfigFiles {
 public:
  virtual ~ConfigFiles() = default;
  // Reads a regular file as UTF-8 text; false when it is missing, not a
  // regular file, larger than kConfigFileLimit or unreadable.
  virtual bool read_text(const fs::path& path, std::string* out) const = 0;
  // True when an entry of any kind exists at the path (links followed).
  virtual bool exists(const fs::path& path) const = 0;
  // Notes a file that was read but that its reader could not parse.
  virtual void refused(const fs::path& path, std::string reason) const = 0;
};

// The real file system. A file that is there but cannot be read, and one
// refused, is noted in `problems` when given; invalid UTF-8 is read as
// U+FFFD.
class DiskConfigFiles final : public ConfigFiles {
 public:
  explicit DiskConfigFiles(ProjectFileProblems* problems = nullptr) : problems_(problems) {}
  bool read_text(const fs::path& path, std::string* out) const override;
  bool exists(const fs::path& path) const override;
  void refused(const fs::path& path, std::string reason) const override;

 private:
  ProjectFileProblems* problems_;
};

}  // namespace vrn
