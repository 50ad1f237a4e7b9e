// Byte-level helpers shared by component splitting and template scanning:
// white space, case-insensitive search, and the ends of tags and braces with
// quoted runs stepped over. None of them reads past the end it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vrn::markup {

// Tab, line feed, form feed, carriage return or space.
constexpr bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first occurrence of `needle` (lower-case ASCII) in text[from, to),
// ignoring ASCII case; `to` when there is none.
uint32_t find_ignoring_case(std::string_view text, uint32_t from, uint32_t to, std::string_view needle);

// The first '>' in text[from, to) outside quoted runs and braces. '"' and
// '\'' quote anywhere, '`' only inside braces; braces nest. Nothing when the
// tag does not end before `to`.
std::optional<uint32_t> tag_end(std::string_view text, uint32_t from, uint32_t to);

// The '}' that closes the brace whose inside starts at `from`: braces nest,
// and runs quoted with '"', '\'' or '`' are stepped over, a backslash
// skipping the byte after it, and so are comments (see comment_end).
// Nothing when it does not close before `to`.
std::optional<uint32_t> closing_brace(std::string_view text, uint32_t from, uint32_t to);

// Where the JavaScript comment that starts at the '/' at `at` ends: after
// "*/" for a block comment, at the line break for a line comment, `to` when
// it runs on past `to`. Nothing when no comment starts there. "//" after a
// ':' is no comment, so that a URL in the text of markup stays text.
std::optional<uint32_t> comment_end(std::string_view text, uint32_t at, uint32_t to);

}  // namespace vrn::markup
