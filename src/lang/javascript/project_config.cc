#include "lang/javascript/javascript_language.h"

namespace vrn {

// Project configuration is not read yet.
std::vector<PathAlias> JavaScriptLanguage::read_project_config(const fs::path&, std::string_view,
                                                               std::string_view) const {
  return {};
}
ConfigValue JavaScriptLanguage::config_value(std::string_view, std::string_view, std::string_view) const {
  return ConfigValue::unset();
}

}  // namespace vrn
