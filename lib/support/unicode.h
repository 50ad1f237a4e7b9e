// Unicode character properties (backed by ICU).
#pragma once

#include <string>
#include <string_view>

namespace vrn {

bool is_alphabetic(char32_t cp);  // Unicode Alphabetic
bool is_numeric(char32_t cp);     // Unicode Numeric_Type other than None
bool is_id_start(char32_t cp);    // ID_Start
bool is_id_continue(char32_t cp); // ID_Continue
bool is_unicode_space(char32_t cp); // White_Space

// Appends the upper-case form of one character (its full mapping, so
// U+00DF gives "SS"); a character without one is appended as it is.
void append_uppercase(std::string* out, char32_t cp);

// Trims Unicode white space at both ends.
std::string_view trim_unicode(std::string_view text);

}  // namespace vrn
