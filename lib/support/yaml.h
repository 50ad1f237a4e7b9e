// YAML text into a ValueTree (backed by yaml-cpp's event parser).
//
// Plain scalars are typed by the YAML 1.2 core schema (null, booleans,
// integers, floats, else strings) but keep their text, so a reader may
// still take "123" or "null" as a name; quoted scalars and "!!str" ones
// are strings. Aliases name the anchored node again and count towards the
// tree's bounds, so a document that would grow huge when expanded is
// refused instead of expanded.
#pragma once

#include <string>
#include <string_view>

#include "support/value_tree.h"

namespace vrn {

// Reads the one document of `text` (an empty text is one null). On failure
// returns false with `err` saying what and where ("... at line 3 column 5").
bool parse_yaml_tree(std::string_view text, ValueTree* tree, std::string* err);

}  // namespace vrn
