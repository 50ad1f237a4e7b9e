// Strict JSON reading for untrusted, line-sized records: a key given twice
// in one object and nesting past a fixed depth reject the text as a whole,
// as does anything after the value but whitespace.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/json.h"

namespace vrn {

// The value of `text`, or nothing when it is not exactly one JSON value
// (whitespace around it allowed), when an object repeats a key, or when
// arrays and objects nest more than `max_depth` levels (a bare scalar is
// level 0, "[]" level 1). Throws only when memory runs out; the parse and
// the value's destruction take no recursion.
ParsedJson parse_json_strict(std::string_view text, size_t max_depth);

}  // namespace vrn
