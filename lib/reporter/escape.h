// Text escaping for the report formats.
#pragma once

#include <string>
#include <string_view>

namespace vrn {

// XML text and attribute escaping: the five markup characters become
// entities; tab, line feed and carriage return become character references
// ("&#9;", "&#10;", "&#13;"); the other control characters below 32 are
// dropped; bytes that are not valid UTF-8 (and U+FFFE, U+FFFF) become
// U+FFFD; everything else is copied.
std::string escape_xml(std::string_view text);

// Text from the repository (paths, names, messages) as the terminal
// reporters print it: control characters become visible escapes ("\n",
// "\r", "\t", "\x1b" for the other C0 controls and DEL, "\u009b" for the
// C1 controls, "\u202e" for the bidirectional embeddings, overrides and
// isolates U+202A to U+202E and U+2066 to U+2069), so that a name cannot
// move the cursor, retitle the terminal, reorder what it shows or forge a
// line of the report. With `keep_tabs`, tabs stay (the lines of a source
// excerpt). Everything else is copied.
void append_visible(std::string* out, std::string_view text, bool keep_tabs = false);
std::string visible(std::string_view text);
// Whether visible(text) is the text itself.
bool visible_as_is(std::string_view text);

// The most bytes append_visible makes of one byte of text ("\x1b").
inline constexpr size_t kVisibleGrowth = 4;
// append_visible writing at `at`, which has room for kVisibleGrowth bytes
// per byte of `text`; returns the end of what it wrote.
char* write_visible(char* at, std::string_view text, bool keep_tabs = false);

// Appends one CSV field, enclosed in double quotes (inner quotes doubled)
// only when it holds a comma, a double quote, a carriage return or a line
// feed.
void append_csv_field(std::string* out, std::string_view field);

// A relative path as a URI reference: every byte other than the
// unreserved characters, the sub-delimiters, "@" and "/" is percent-encoded
// ("src/a b.ts" becomes "src/a%20b.ts", non-ASCII text its UTF-8 bytes).
std::string uri_path_reference(std::string_view path);

}  // namespace vrn
