// Comment blanking for configuration files that are JavaScript or
// TypeScript programs, or JSON with comments.
#pragma once

#include <string>
#include <string_view>

namespace vrn {

// The text with every comment outside string literals ("...", '...',
// `...`) replaced by spaces; line feeds inside block comments stay, so byte
// offsets and line numbers do not move. Regular-expression literals are not
// recognised. When blanking would leave invalid UTF-8, the input is
// returned unchanged.
std::string strip_js_comments(std::string_view text);

// Deletes every ',' outside string literals whose next byte other than
// space, tab, line feed or carriage return is ']' or '}'.
std::string remove_trailing_commas(std::string_view text);

}  // namespace vrn
