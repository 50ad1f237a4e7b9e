// Glob patterns from template literals, and the reading of an «import(...)»
// argument as a module reference.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lang/records.h"

namespace vrn {

// The static parts of a template literal as a glob: one '*' stands for
// each substitution. Nothing when a part holds glob or escape characters,
// when there is no substitution, or when the fixed directory part is
// neither empty nor relative ("./pages/${p}.vue" gives "./pages/*.vue";
// "lib/${x}.js" and "${base}/a.js" give nothing).
std::optional<std::string> template_glob(std::span<const std::string_view> parts);

struct DynamicImportTarget {
  ImportKind kind = ImportKind::Dynamic;  // Namespace, Glob or Dynamic
  std::string specifier;                  // empty for Dynamic
};

// Classifies an «import(...)» argument by its source text: a plain quoted
// string is a Namespace import, a template literal a Glob when its static
// parts make a usable pattern; anything else cannot be followed.
DynamicImportTarget classify_dynamic_import(std::string_view argument);

}  // namespace vrn
