#include "lang/sfc/scan_template.h"

namespace vrn {

std::vector<NameUse> scan_template(const SfcSplit&, std::string_view, uint32_t, const LineIndex&) { return {}; }

std::vector<std::pair<std::string, uint32_t>> scan_template_imports(const SfcSplit&, std::string_view) { return {}; }

std::optional<NameUse> svelte_store_use(const NameUse&) { return std::nullopt; }

}  // namespace vrn
