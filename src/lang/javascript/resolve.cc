#include "lang/javascript/javascript_language.h"

namespace vrn {

// Module resolution is not built yet: nothing resolves.
std::optional<uint32_t> JavaScriptLanguage::resolve(std::string_view, const fs::path&, const ProjectIndex&) const {
  return std::nullopt;
}
void JavaScriptLanguage::rewrite_import(Import&, const fs::path&, const ProjectIndex&) const {}
std::vector<uint32_t> JavaScriptLanguage::expand_glob(std::string_view, const fs::path&, const ProjectIndex&) const {
  return {};
}

}  // namespace vrn
