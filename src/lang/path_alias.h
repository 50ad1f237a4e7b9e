// One alias or path-mapping rule of a JavaScript project configuration.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vrn {

namespace fs = std::filesystem;

struct PathAlias {
  fs::path dir;                  // applies to importers under this directory
  std::string key;               // the whole specifier, or its beginning
  std::vector<fs::path> targets; // candidates, tried in order
  bool prefix = false;           // key is a prefix; the rest joins the targets
};

}  // namespace vrn
