// Where a Rust item that the compiler reported ends: a brace, comment and
// string scanner over the source text, not a Rust parser.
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
// (nested block comments included) and double-quoted strings do not count;
// single quotes are not recognised. A line past the end of the text gives
// (line_start, 0); a scan that never stops ends at the text's last byte.
LineColumn item_end(std::string_view text, std::span<const size_t> starts, uint32_t line_start);

}  // namespace vrn
