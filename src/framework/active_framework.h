// A framework in force in one directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/framework_settings.h"
#include "framework/package_facts.h"

namespace vrn {

namespace fs = std::filesystem;

struct ActiveFramework {
  std::string name;
  fs::path dir;  // the detection directory, as passed in
  std::vector<std::string> global_names;

  // Whether the framework loads the file (a real path).
  bool is_entry(const fs::path& file) const;
  // Whether the framework supplies `name` as a global in the file.
  bool is_global(const fs::path& file, std::string_view name) const;
  bool supplies_globals() const { return !global_names.empty(); }
};

// The frameworks in force in one directory, in the order of `known`.
std::vector<ActiveFramework> frameworks_in_directory(const FrameworkSettings& settings, const fs::path& dir,
                                                     const PackageFacts& facts, bool is_root);

}  // namespace vrn
