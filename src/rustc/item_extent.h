// Where a Rust item that the compiler reported ends: a bracket, comment
// and literal scanner over the source text, not a Rust parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vrn {

struct LineColumn {
  uint32_t line = 0;    // from 1
  uint32_t column = 0;  // bytes from the start of the line, from 0

  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

// The offset at which each line of `text` begins: [0] for line 1, and one
// more after every "\n" (the text's length when it ends with one). Made
// once per file, so that each of its items finds its line without counting
// the lines before it again.
std::vector<size_t> line_starts(std::string_view text);

// The line and byte column of `offset` in `text`, whose line_starts are
// `starts`; the offset is clamped to the text's length.
LineColumn line_column_at(std::string_view text, std::span<const size_t> starts, size_t offset);

// The end of the item that starts on line `line_start` (from 1) of `text`,
// whose line_starts are `starts`: the ";" at brace depth 0 or the "}" that
// closes its outermost brace, scanning from the beginning of that line (so
// a ";" earlier on the line ends the item there). Braces inside comments
// (nested block comments included), strings, raw strings (r#"}"#) and
// character and byte literals ('{', b'}', '\'') do not count; a lifetime
// ('a) is no literal. A line past the end of the text gives
// (line_start, 0); a scan that never stops ends at the text's last byte.
LineColumn item_end(std::string_view text, std::span<const size_t> starts, uint32_t line_start);

// The end of an element of a list (a field, an enum variant, a name in a
// use list) that starts at `start` (a byte column): the "," that closes
// it, or the ";" of a lone `use`, or, when it is the last element, its own
// last byte before the "}", ")" or "]" that closes its parent. Brackets,
// parentheses and braces nest, and so do the angle brackets of generic
// types outside them ("->" and "=>" close none), until a "=" starts a
// discriminant, where "<" and ">" are operators. Comments and literals are
// skipped as item_end skips them. A column past the end of its line counts
// from the line's start; a line past the end of the text gives (line, 0);
// a scan that never stops ends at the text's last byte.
LineColumn element_end(std::string_view text, std::span<const size_t> starts, LineColumn start);

}  // namespace vrn
