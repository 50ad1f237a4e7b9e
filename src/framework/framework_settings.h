// The framework part of the settings: which definitions are known, which
// the user forces, and whether detection runs at all.
#pragma once

#include <string>
#include <vector>

namespace vrn {

// One known framework definition.
struct KnownFramework {
  std::string name;
};

struct FrameworkSettings {
  std::vector<KnownFramework> known;
  std::vector<std::string> forced;
  bool detect = true;
};

}  // namespace vrn
