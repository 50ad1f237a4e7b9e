// What a directory's manifests say: dependency names and top-level keys.
#pragma once

#include <set>
#include <string>

namespace vrn {

struct PackageFacts {
  std::set<std::string> dependencies;
  std::set<std::string> keys;
};

}  // namespace vrn
