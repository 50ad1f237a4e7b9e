#include "rustc/item_extent.h"

#include <algorithm>
#include <cstring>

namespace vrn {

LineColumn line_column_at(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  std::string_view before = text.substr(0, offset);
  size_t newlines = static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  size_t last = before.rfind('\n');
  size_t line_begin = last == std::string_view::npos ? 0 : last + 1;
  return {static_cast<uint32_t>(newlines + 1), static_cast<uint32_t>(offset - line_begin)};
}

LineColumn item_end(std::string_view text, uint32_t line_start) {
  size_t pos = 0;
  for (uint32_t skipped = 1; skipped < line_start; ++skipped) {
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    if (!nl) return {line_start, 0};
    pos = static_cast<size_t>(static_cast<const char*>(nl) - text.data()) + 1;
  }
  // Nothing left to scan (the line after a final newline): the item has
  // no text here, and ending it on an earlier line would put its end
  // before its start.
  if (pos >= text.size()) return {line_start, 0};
  // Positions are counted from the item's line, which the skip reached.
  const size_t begin = pos;
  const uint32_t begin_line = std::max<uint32_t>(line_start, 1);
  auto at = [&](size_t offset) {
    LineColumn lc = line_column_at(text.substr(begin), offset - begin);
    lc.line += begin_line - 1;
    return lc;
  };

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
