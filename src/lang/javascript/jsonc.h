// tsconfig and jsconfig files, read as the TypeScript compiler reads them:
// JSON with comments, trailing commas, and JavaScript's string and number
// literals.
#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace vrn {

// The value of the text, or nothing with `err` set when the compiler would
// refuse it too. A text that holds nothing but comments and white space is
// an empty object, as an empty tsconfig.json is no settings.
ParsedJson parse_jsonc(std::string_view text, std::string* err);

// The literals of JSON text (comments gone) that JavaScript knows and JSON
// does not, rewritten as JSON: in double-quoted strings the escapes \x41,
// \v, \0, a backslash before a line break (dropped with it) or before any
// other character (kept, as itself), and control characters written raw;
// numbers in JavaScript's forms (0x1F, 1_000, .5, 5.) become 0, since no
// reader of these files looks at a number. A raw line break still ends a
// string, as for the compiler; single-quoted strings stay, and refused.
std::string js_literals_as_json(std::string_view text);

}  // namespace vrn
