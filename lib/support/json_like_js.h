// JSON as JavaScript's JSON.parse reads it, for the files that node reads
// so: package manifests and tool configuration.
#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace vrn {

// parse_json, but taking the two things that JSON.parse reads and the
// strict parser refuses: a number too large for a double (Infinity there)
// and an escaped surrogate that is not half of a pair. No reader of these
// files looks at such values: they are taken as 0 and U+FFFD. On failure
// `err` holds the parser's message.
ParsedJson parse_json_like_js(std::string_view text, std::string* err);

// The text with those two things rewritten in place: a lone surrogate
// escape as "\ufffd", an overflowing number as "0" padded with spaces, so
// that lines and columns do not move. Other text is unchanged.
std::string json_text_like_js(std::string_view text);

}  // namespace vrn
