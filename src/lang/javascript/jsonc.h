// tsconfig and jsconfig files, read as the TypeScript compiler reads them:
// JSON with comments, trailing commas, and JavaScript's string and number
// literals.
#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace vrn {

// The value of the text, or nothing with `err` set when the compiler would
// refuse it too. As the compiler's file reader, a leading byte-order mark
// is dropped, and then a first line that starts with "#!". A text that
// holds nothing but comments and white space is an empty object, as an
// empty tsconfig.json is no settings; any other value must be an object.
// Nesting may go to any depth (see parse_json_like_js).
ParsedJson parse_jsonc(std::string_view text, std::string* err);

// The tokens of JSON text (comments gone) that JavaScript knows and JSON
// does not, rewritten as JSON: in double-quoted strings the escapes \x41,
// \u{1F600}, \v, \0, a backslash before a line terminator (dropped with
// it) or before any other character but a digit, u or x (kept, as itself),
// and control characters written raw; numbers in JavaScript's forms (0x1F,
// 1_000, .5, 5.) become 0, since no reader of these files looks at a
// number, and a minus sign may stand apart from its number; the compiler's
// white space between tokens (no-break space, U+FEFF, U+2028...) becomes
// spaces. What the compiler refuses stays as written, for the JSON parser
// to refuse: a raw line break in a string, an octal escape, a number such
// as 08 or 1n, single-quoted strings.
std::string js_literals_as_json(std::string_view text);

}  // namespace vrn
