// The imports that a parsed file's module record declares: import entries,
// re-exports, star re-exports, side-effect requests and «import(...)» calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "finder/line_index.h"
#include "lang/javascript/module_record.h"
#include "lang/javascript/offset_map.h"
#include "lang/records.h"

namespace vrn {

// Appends, in this order: one import per import entry (its binding is the
// symbol `import_bindings` holds for the local name's start), per indirect
// export entry and per star export entry; a Bare import for each requested
// module that none of those named; one import per dynamic import, read
// from its argument's text. Specifiers read from the text of an
// «import(...)» argument are kept in `names`.
void append_module_imports(const js::ModuleRecord& record, std::string_view text, const LineIndex& lines,
                           const OffsetMap& import_bindings, std::vector<Import>* out, NameText* names);

}  // namespace vrn
