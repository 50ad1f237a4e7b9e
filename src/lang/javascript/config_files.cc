/*
 * Connects the disk-backed configuration reader to the project file helpers: reading and existence
 * checks forward to those helpers, and a refused file is recorded only when a problems sink was
 * given.
 */
#include "lang/javascript/config_files.h"

#include "support/file.h"

namespace vrn {

bool DiskConfigFiles::read_text(const fs::path& path, std::string* out) const {
  return read_project_file(path, out, problems_);
}

bool DiskConfigFiles::exists(const fs::path& path) const { return path_exists(path); }

void DiskConfigFiles::refused(const fs::path& path, std::string reason) const {
  if (problems_) problems_->cannot_parse(path.native(), std::move(reason));
}

}  // namespace vrn
