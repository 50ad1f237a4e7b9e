#include "rustc/item_extent.h"

#include <algorithm>
#include <optional>

namespace vrn {

namespace {

bool is_name_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_';
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

size_t utf8_length(char lead) {
  const auto u = static_cast<unsigned char>(lead);
  return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
}

// Past the block comment opened at `pos`; nested ones close first.
size_t block_comment_end(std::string_view text, size_t pos) {
  size_t depth = 0;
  while (pos + 1 < text.size()) {
    if (text[pos] == '/' && text[pos + 1] == '*') {
      ++depth;
      pos += 2;
    } else if (text[pos] == '*' && text[pos + 1] == '/') {
      pos += 2;
      if (--depth == 0) return pos;
    } else {
      ++pos;
    }
  }
  return text.size();
}

// Past the string whose opening quote is at `pos`; a backslash escapes.
size_t string_end(std::string_view text, size_t pos) {
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] == '\\') {
      ++pos;
    } else if (text[pos] == '"') {
      return pos + 1;
    }
  }
  return text.size();
}

// Past the raw string (r"…", r#"…"#, br"…", cr"…") whose "r" is at `pos`,
// or `pos` when that "r" ends a name (for", r#type) instead.
size_t raw_string_end(std::string_view text, size_t pos) {
  size_t prefix = pos;
  if (prefix > 0 && (text[prefix - 1] == 'b' || text[prefix - 1] == 'c')) --prefix;
  if (prefix > 0 && is_name_byte(text[prefix - 1])) return pos;
  size_t quote = pos + 1;
  while (quote < text.size() && text[quote] == '#') ++quote;
  if (quote >= text.size() || text[quote] != '"') return pos;
  const size_t hashes = quote - pos - 1;
  for (size_t close = text.find('"', quote + 1); close != std::string_view::npos; close = text.find('"', close + 1)) {
    size_t end = close + 1;
    while (end < text.size() && end - close - 1 < hashes && text[end] == '#') ++end;
    if (end - close - 1 == hashes) return end;
  }
  return text.size();
}

// Past the character or byte literal ('{', b'}', '\'', '\u{7D}') whose
// opening quote is at `pos`, or `pos` for a lifetime or label ('a), which
// has no closing quote after its first character.
size_t char_end(std::string_view text, size_t pos) {
  const size_t n = text.size();
  if (pos + 1 >= n || text[pos + 1] == '\n' || text[pos + 1] == '\'') return pos;
  if (text[pos + 1] == '\\') {
    // The escaped byte may be a quote; a literal never spans lines.
    for (size_t close = pos + 3; close < n && text[close] != '\n'; ++close) {
      if (text[close] == '\'') return close + 1;
    }
    return pos;
  }
  const size_t close = pos + 1 + utf8_length(text[pos + 1]);
  return close < n && text[close] == '\'' ? close + 1 : pos;
}

// Past the comment, string or character literal that begins at `pos`, or
// `pos` when none does. Only comments begin with "/".
size_t skip_non_code(std::string_view text, size_t pos) {
  const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
  switch (text[pos]) {
    case '/':
      if (next == '/') return std::min(text.find('\n', pos), text.size());
      if (next == '*') return block_comment_end(text, pos);
      return pos;
    case '"':
      return string_end(text, pos);
    case 'r':
      return raw_string_end(text, pos);
    case '\'':
      return char_end(text, pos);
    default:
      return pos;
  }
}

// The offset of line `line` (from 1; 0 counts as 1), or nothing when the
// text has no byte there.
std::optional<size_t> line_offset(std::string_view text, std::span<const size_t> starts, uint32_t line) {
  const size_t index = line < 2 ? 0 : line - 1;
  if (index >= starts.size() || starts[index] >= text.size()) return std::nullopt;
  return starts[index];
}

}  // namespace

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
  // Nothing left to scan (past the last line, or the line after a final
  // newline): the item has no text here, and ending it on an earlier line
  // would put its end before its start.
  const std::optional<size_t> begin = line_offset(text, starts, line_start);
  if (!begin) return {line_start, 0};
  auto at = [&](size_t offset) { return line_column_at(text, starts, offset); };

  int64_t brace_depth = 0;
  const size_t n = text.size();
  for (size_t pos = *begin; pos < n;) {
    if (const size_t past = skip_non_code(text, pos); past != pos) {
      pos = past;
      continue;
    }
    const char c = text[pos];
    if (c == '{') {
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

LineColumn element_end(std::string_view text, std::span<const size_t> starts, LineColumn start) {
  const std::optional<size_t> line_begin = line_offset(text, starts, start.line);
  if (!line_begin) return {start.line, 0};
  auto at = [&](size_t offset) { return line_column_at(text, starts, offset); };
  const size_t n = text.size();
  const size_t line_end = std::min(text.find('\n', *line_begin), n);
  size_t pos = *line_begin + start.column <= line_end ? *line_begin + start.column : *line_begin;

  int64_t depth = 0;   // (), [] and {}
  int64_t angles = 0;  // the < > of generic types, counted between brackets only
  // After a "=" outside brackets comes a discriminant (or a default), where
  // "<" and ">" compare and shift.
  bool expression = false;
  size_t last = std::string_view::npos;  // the element's last byte of code so far
  while (pos < n) {
    if (const size_t past = skip_non_code(text, pos); past != pos) {
      if (text[pos] != '/') last = past - 1;
      pos = past;
      continue;
    }
    const char c = text[pos];
    const char prev = pos > 0 ? text[pos - 1] : '\0';
    const char next = pos + 1 < n ? text[pos + 1] : '\0';
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      // The parent's closer: the last element ends with its own text.
      if (depth == 0) return at(last == std::string_view::npos ? pos : last);
      --depth;
    } else if (depth == 0 && (c == ';' || (c == ',' && angles == 0))) {
      return at(pos);
    } else if (depth == 0 && !expression) {
      if (c == '<') {
        ++angles;
      } else if (c == '>' && angles > 0 && prev != '-' && prev != '=') {
        --angles;
      } else if (c == '=' && angles == 0 && next != '>' && next != '=' && prev != '=' && prev != '!' &&
                 prev != '<' && prev != '>') {
        expression = true;
      }
    }
    if (!is_blank(c)) last = pos;
    ++pos;
  }
  return at(n - 1);
}

}  // namespace vrn
