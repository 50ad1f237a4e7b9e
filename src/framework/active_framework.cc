#include "framework/active_framework.h"

namespace vrn {

// Framework detection is not built yet: no framework is ever in force.
bool ActiveFramework::is_entry(const fs::path&) const { return false; }
bool ActiveFramework::is_global(const fs::path&, std::string_view) const { return false; }

std::vector<ActiveFramework> frameworks_in_directory(const FrameworkSettings&, const fs::path&, const PackageFacts&,
                                                     bool) {
  return {};
}

}  // namespace vrn
