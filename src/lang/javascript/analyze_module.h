// One JavaScript or TypeScript text turned into a FileAnalysis: parse, scope
// analysis, declarations as symbols, one collector walk, imports from the
// module record and the walk, export marks, reference counts and the names
// documentation comments mention.
#pragma once

#include "lang/javascript/parser.h"
#include "lang/records.h"

namespace vrn {

// How a plain file (not a component) of `format` at `rel_path` is parsed.
js::SourceType source_type_for(std::string_view format, std::string_view rel_path);

// Analyses `input.text` as one script or module. The text may be a blanked
// copy of the file (same length and line breaks), so every position is a
// position in the file. A JavaScript module that does not parse is tried
// once more as a script; a text that still does not parse gives an unparsed
// result.
FileAnalysis analyze_module(const AnalyzeInput& input, js::SourceType type);

// The same, positioning through `lines`, the line index of the
// component's whole text, whose length and line breaks `input.text` (its
// script, the rest blanked) keeps.
FileAnalysis analyze_module(const AnalyzeInput& input, js::SourceType type, const LineIndex& lines);

}  // namespace vrn
