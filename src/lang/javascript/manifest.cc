#include "lang/javascript/javascript_language.h"

namespace vrn {

// Manifest reading is not built yet.
std::vector<fs::path> JavaScriptLanguage::manifest_entries(const fs::path&, std::string_view, std::string_view) const {
  return {};
}
PackageFacts JavaScriptLanguage::manifest_dependencies(std::string_view, std::string_view) const { return {}; }

}  // namespace vrn
