// Where a Rust item that the compiler reported ends: a brace, comment and
// string scanner over the source text, not a Rust parser.
#pragma once

#include <cstdint>
#include <string_view>

namespace vrn {

struct LineColumn {
  uint32_t line = 0;    // from 1
  uint32_t column = 0;  // bytes from the start of the line, from 0

  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

// The line and byte column of `offset`, clamped to the text's length.
LineColumn line_column_at(std::string_view text, size_t offset);

// The end of the item that starts on line `line_start` (from 1): the ";" at
// brace depth 0 or the "}" that closes its outermost brace, scanning from
// the beginning of that line (so a ";" earlier on the line ends the item
// there). Braces inside comments (nested block comments included) and
// double-quoted strings do not count; single quotes are not recognised.
// A line past the end of the text gives (line_start, 0); a scan that never
// stops ends at the text's last byte.
LineColumn item_end(std::string_view text, uint32_t line_start);

}  // namespace vrn
