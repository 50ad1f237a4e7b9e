// JSON as JavaScript's JSON.parse reads it, for the files that node reads
// so: package manifests and tool configuration.
#pragma once

#include <string>
#include <string_view>

#include "support/json.h"

namespace vrn {

// parse_json, but taking what JSON.parse reads and the strict parser
// refuses: a number too large for a double (Infinity there), an escaped
// surrogate that is not half of a pair, and nesting of any depth. No reader
// of these files looks at such values: they are taken as 0 and U+FFFD, and
// an array or object nested deeper than kMaxJsonDepth is kept empty. On
// failure `err` holds the parser's message.
ParsedJson parse_json_like_js(std::string_view text, std::string* err);

// The text with the first two rewritten in place: a lone surrogate escape
// as "\ufffd", an overflowing number as "0" padded with spaces, so that
// lines and columns do not move. Other text is unchanged, the rest of a
// token that only starts with such a number too ("1e400e5").
std::string json_text_like_js(std::string_view text);

}  // namespace vrn
