// The names and relative import() specifiers that component markup
// mentions, and Svelte store references.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finder/line_index.h"
#include "lang/records.h"
#include "lang/sfc/split_sfc.h"

namespace vrn {

// The uses (Identifier or Member, enclosing none) that the template regions
// name. Not built yet: gives none.
std::vector<NameUse> scan_template(const SfcSplit& split, std::string_view text, uint32_t file_id,
                                   const LineIndex& lines);

// The relative «import('...')» specifiers of the markup with the offsets of
// their `import` words. Not built yet: gives none.
std::vector<std::pair<std::string, uint32_t>> scan_template_imports(const SfcSplit& split, std::string_view text);

// «$count» read as a use of the store `count`; nothing for runes and other
// names. Not built yet: gives nothing.
std::optional<NameUse> svelte_store_use(const NameUse& use);

}  // namespace vrn
