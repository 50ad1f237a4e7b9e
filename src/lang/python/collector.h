// One Python text turned into a FileAnalysis: the parse, the `__all__`
// pre-pass, one walk over the tree that records declarations, imports and
// name uses, then the reference counts and the names found in strings.
//
// The analysis is syntactic and file-local: imports keep their dotted
// specifiers, and a use is a name with a kind and the declaration that owns
// it (the innermost top-level definition or class member around it).
#pragma once

#include "lang/records.h"

namespace vrn {

// Reads `input.rel_path` (a package's "__init__.py" exports its imports)
// and `input.text`. A text that does not parse gives an
// empty result marked unparsed.
FileAnalysis analyze_python(const AnalyzeInput& input);

}  // namespace vrn
