// How conversion messages show values: quoted strings, numbers, and what
// kind of JSON value was found where another was expected.
#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace vrn {

// The most bytes of a value that a message quotes: a file that names one
// long text many times must not make a message of megabytes.
inline constexpr size_t kQuotedValueLimit = 200;

// `text` as a message quotes it: whole up to kQuotedValueLimit bytes, else
// its first ones, cut at a character boundary, and "...".
std::string clip_value(std::string_view text);

// A string in double quotes, with backslash escapes for quotes, backslashes
// and control characters ("a\"b" for a"b), clipped like clip_value.
std::string debug_quoted(std::string_view text);

// A float as the readers' messages show it: whole values keep ".0"; very
// large and very small ones take an exponent ("1e30", "1.5e-7").
std::string float_text(double value);

// The plain decimal form of a double: shortest round-trip digits, never an
// exponent ("150", "-0.5", "0.0000001", "NaN", "inf").
std::string display_double(double value);

// What a JSON value is, as conversion messages name it: "null", "boolean
// `true`", "integer `5`", "floating point `1.5`", "string \"x\"",
// "sequence", "map".
std::string describe_json(const Json& value);

// "invalid type: {what was found}, expected {expected}".
std::string invalid_type(const Json& value, std::string_view expected);

}  // namespace vrn
