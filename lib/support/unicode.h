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
bool is_xid_start(char32_t cp);     // XID_Start
bool is_xid_continue(char32_t cp);  // XID_Continue

// The NFKC normalisation of UTF-8 text (the text itself when it is not
// valid UTF-8).
std::string nfkc(std::string_view text);

// The code point of a Unicode character name or alias ("LATIN SMALL LETTER
// A"), compared without regard to case as Python's \N{...} does; false
// when the name is unknown.
bool char_from_name(std::string_view name, char32_t* cp);

// Whether ICU knows a character set by this name or alias ("latin-1",
// "cp1252", "shift_jis"), compared without regard to case, '-' and '_'.
bool is_known_charset(std::string_view name);

// Appends the upper-case form of one character (its full mapping, so
// U+00DF gives "SS"); a character without one is appended as it is.
void append_uppercase(std::string* out, char32_t cp);

// Trims Unicode white space at both ends.
std::string_view trim_unicode(std::string_view text);

}  // namespace vrn
