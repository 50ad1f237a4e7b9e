// UTF-8 validation and decoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vrn {

bool is_valid_utf8(std::string_view text);

// The text with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// Decodes the code point at `pos` and advances `pos`. An invalid sequence
// yields U+FFFD and advances by one byte.
char32_t decode_utf8(std::string_view text, size_t* pos);

void append_utf8(std::string* out, char32_t cp);

// The longest prefix of `text` of at most `limit` bytes that ends at a
// character boundary.
std::string_view utf8_prefix(std::string_view text, size_t limit);

}  // namespace vrn
