#include "lang/sfc/style_bindings.h"

#include <algorithm>
#include <optional>

#include "lang/sfc/markup.h"

namespace vrn {

namespace {

using markup::is_space;

bool is_ident_byte(char c) {
  return markup::is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// After the quoted run whose opening quote is at `at`: it closes at the
// same quote or stops before a line break; a backslash escapes a byte.
uint32_t skip_string(std::string_view text, uint32_t at, uint32_t end) {
  const char quote = text[at];
  uint32_t i = at + 1;
  while (i < end && text[i] != quote && text[i] != '\n' && text[i] != '\r') i += text[i] == '\\' ? 2 : 1;
  return i < end && text[i] == quote ? i + 1 : std::min(i, end);
}

// Whether the '(' at `at` opens url(...), whose unquoted text may hold "//".
bool opens_url(std::string_view text, uint32_t start, uint32_t at) {
  if (at < start + 3) return false;
  if (markup::ascii_lower(text[at - 3]) != 'u' || markup::ascii_lower(text[at - 2]) != 'r' ||
      markup::ascii_lower(text[at - 1]) != 'l')
    return false;
  if (at == start + 3) return true;
  const char before = text[at - 4];
  return before != '\\' && !is_ident_byte(before);
}

// The ')' that closes the argument starting at `from`: parentheses nest,
// quoted runs are stepped over; nothing when it does not close.
std::optional<uint32_t> argument_end(std::string_view text, uint32_t from, uint32_t end) {
  uint32_t depth = 0;
  for (uint32_t i = from; i < end; ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const size_t close = text.substr(0, end).find(c, i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      i = static_cast<uint32_t>(close);
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::nullopt;
}

// The expression of the argument text[from, to): trimmed, and inside its
// quotes when it is quoted whole.
ByteRange unquoted(std::string_view text, uint32_t from, uint32_t to) {
  while (from < to && is_space(text[from])) ++from;
  while (to > from && is_space(text[to - 1])) --to;
  if (to - from >= 2 && (text[from] == '"' || text[from] == '\'') && text[to - 1] == text[from]) return {from + 1, to - 1};
  return {from, to};
}

}  // namespace

void append_style_bindings(std::string_view text, ByteRange content, std::vector<ByteRange>* out) {
  const uint32_t end = std::min<uint32_t>(content.second, static_cast<uint32_t>(text.size()));
  if (content.first >= end || text.substr(content.first, end - content.first).find("v-bind") == std::string_view::npos)
    return;
  for (uint32_t i = content.first; i < end;) {
    const char c = text[i];
    if (c == '/' && i + 1 < end && text[i + 1] == '*') {
      const size_t close = text.substr(0, end).find("*/", i + 2);
      i = close == std::string_view::npos ? end : static_cast<uint32_t>(close + 2);
    } else if (c == '/' && i + 1 < end && text[i + 1] == '/') {
      // Sass's line comments; a URL's "//" sits inside url(), stepped over below.
      while (i < end && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (c == '"' || c == '\'') {
      i = skip_string(text, i, end);
    } else if (c == '\\') {
      i += 2;
    } else if (c == '(' && opens_url(text, content.first, i)) {
      uint32_t k = i + 1;
      while (k < end && is_space(text[k])) ++k;
      if (k < end && (text[k] == '"' || text[k] == '\'')) {
        i = k;  // a quoted url is a string like any other
        continue;
      }
      while (k < end && text[k] != ')') k += text[k] == '\\' ? 2 : 1;
      i = std::min(k + 1, end);
    } else if (c == 'v' && text.substr(i, 6) == "v-bind" && i + 6 <= end) {
      uint32_t k = i + 6;
      while (k < end && is_space(text[k])) ++k;
      if (k >= end || text[k] != '(') {
        i += 6;
        continue;
      }
      std::optional<uint32_t> close = argument_end(text, k + 1, end);
      if (!close) {
        i = k + 1;  // a later v-bind() may still close
        continue;
      }
      ByteRange expression = unquoted(text, k + 1, *close);
      if (expression.first < expression.second) out->push_back(expression);
      i = *close + 1;
    } else {
      ++i;
    }
  }
}

}  // namespace vrn
