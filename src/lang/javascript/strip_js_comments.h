// Comment blanking for configuration files that are JavaScript or
// TypeScript programs, or JSON with comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vrn {

// The text with every comment outside string literals ("...", '...',
// `...`) replaced by spaces, a line comment up to the line terminator that
// ends it (js_line_end); line feeds inside block comments stay, so byte
// offsets and line numbers do not move. Regular-expression literals are not
// recognised. When blanking would leave invalid UTF-8, the input is
// returned unchanged. `unclosed`, when given, tells whether a block
// comment runs to the end of the text for want of its "*/".
std::string strip_js_comments(std::string_view text, bool* unclosed = nullptr);

// The position of the first of JavaScript's line terminators (line feed,
// carriage return, U+2028, U+2029) at or after `from`; text.size() when
// none follows.
size_t js_line_end(std::string_view text, size_t from);

// Deletes every ',' outside string literals whose next byte other than
// space, tab, line feed or carriage return is ']' or '}', and that follows
// a value: the byte before it, past such white space, is none of '[', '{'
// and ',' ("[,]" is no empty list).
std::string remove_trailing_commas(std::string_view text);

}  // namespace vrn
