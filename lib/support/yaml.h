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

// How deeply the flow collections ("[", "{") of `text` nest, counted the
// way the parser's scanner opens them: brackets inside scalars, comments,
// tags and anchors do not count. Where the text leaves it unsure, it counts
// less, never more than the parser would nest. Stops at `limit` + 1.
//
// The parser looks far ahead inside flow collections, so a text of nothing
// but "[" takes it seconds per megabyte before the depth bound is reached;
// this scan refuses such a text in one pass first.
size_t yaml_flow_depth(std::string_view text, size_t limit);

}  // namespace vrn
