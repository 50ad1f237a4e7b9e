#include "rustc/item_extent.h"

#include <algorithm>

namespace vrn {

std::vector<size_t> line_starts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) {
    starts.push_back(nl + 1);
  }
  return starts;
}

LineColumn line_column_at(std::string_view text, std::span<const size_t> starts, size_t offset) {
  offset = std::min(offset, text.size());
  // The last line that begins at or before the offset.
  const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  return {static_cast<uint32_t>(line), static_cast<uint32_t>(offset - starts[line - 1])};
}

LineColumn item_end(std::string_view text, std::span<const size_t> starts, uint32_t line_start) {
  const size_t line_index = line_start < 2 ? 0 : line_start - 1;
  // Nothing left to scan (past the last line, or the line after a final
  // newline): the item has no text here, and ending it on an earlier line
  // would put its end before its start.
  if (line_index >= starts.size() || starts[line_index] >= text.size()) return {line_start, 0};
  auto at = [&](size_t offset) { return line_column_at(text, starts, offset); };

  size_t pos = starts[line_index];
  bool line_comment = false;
  uint32_t block_depth = 0;
  bool in_string = false;
  int64_t brace_depth = 0;
  const size_t n = text.size();
  while (pos < n) {
    const char c = text[pos];
    const char next = pos + 1 < n ? text[pos + 1] : '\0';
    if (line_comment) {
      if (c == '\n') line_comment = false;
    } else if (block_depth > 0) {
      if (c == '*' && next == '/') {
        --block_depth;
        ++pos;
      } else if (c == '/' && next == '*') {
        ++block_depth;
        ++pos;
      }
    } else if (in_string) {
      if (c == '\\') {
        ++pos;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '/' && next == '/') {
      line_comment = true;
      ++pos;
    } else if (c == '/' && next == '*') {
      block_depth = 1;
      ++pos;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{') {
      ++brace_depth;
    } else if (c == '}') {
      if (--brace_depth < 1) return at(pos);
    } else if (c == ';' && brace_depth == 0) {
      return at(pos);
    }
    ++pos;
  }
  return at(n - 1);
}

}  // namespace vrn
