/*
 * Blanks JavaScript comments and deletes trailing commas, each in one pass over the bytes that
 * tracks literals in the same way. A quote byte opens a literal that only the same byte closes,
 * and a backslash inside it carries the following byte along. Blanking writes spaces over a copy,
 * so the length and every line feed stay where they were, while comma removal builds a shorter
 * string.
 */
#include "lang/javascript/strip_js_comments.h"

#include "support/utf8.h"

namespace vrn {

namespace {

bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }
bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

size_t js_line_end(std::string_view text, size_t from) {
  // 0xE2 is searched for as the lead byte of U+2028 and U+2029; an E2 that starts anything else,
  // such as U+2026, is skipped and the search resumes at the next byte.
  for (size_t i = text.find_first_of("\n\r\xE2", from); i != std::string_view::npos;
       i = text.find_first_of("\n\r\xE2", i + 1)) {
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (text[i] != '\xE2' || text.substr(i + 1, 2) == "\x80\xA8" || text.substr(i + 1, 2) == "\x80\xA9") return i;
  }
  return text.size();
}

std::string strip_js_comments(std::string_view text, bool* unclosed) {
  if (unclosed) *unclosed = false;
  std::string out(text);
  const size_t n = text.size();
  size_t i = 0;
  char quote = 0;  // the byte that opened the current literal, or 0
  while (i < n) {
    char c = text[i];
    if (quote != 0) {
      if (c == '\\') {
        // Two steps pass the escaped byte, so an escaped quote cannot close the literal; a
        // backslash at the very end moves i past n, which ends the loop.
        i += 2;
        continue;
      }
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (is_quote(c)) {
      quote = c;
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      const size_t end = js_line_end(text, i);
      for (size_t k = i; k < end; ++k) out[k] = ' ';
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      // The closing "*/" must begin after the "/*", so "/*/" stays open.
      size_t close = text.find("*/", i + 2);
      size_t end = close == std::string_view::npos ? n : close + 2;
      if (close == std::string_view::npos && unclosed) *unclosed = true;
      for (size_t k = i; k < end; ++k) {
        if (out[k] != '\n') out[k] = ' ';
      }
      i = end;
      continue;
    }
    ++i;
  }
  // Input that was already invalid UTF-8 fails this check as well, and so it comes back unchanged.
  if (!is_valid_utf8(out)) return std::string(text);
  return out;
}

std::string remove_trailing_commas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  char quote = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (quote != 0) {
      out += c;
      if (c == '\\' && i + 1 < n) {
        out += text[++i];
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (is_quote(c)) {
      quote = c;
    } else if (c == ',') {
      size_t j = i + 1;
      while (j < n && is_blank_byte(text[j])) ++j;
      // The last non-blank byte already written tells whether a value comes before the comma: in
      // "[1, 2,]" it is '2' and the comma goes, while in "[1,,]" it is ',' and both commas stay.
      const size_t before = out.find_last_not_of(" \t\n\r");
      const bool after_value = before != std::string::npos && out[before] != '[' && out[before] != '{' && out[before] != ',';
      if (j < n && (text[j] == ']' || text[j] == '}') && after_value) continue;
    }
    out += c;
  }
  return out;
}

}  // namespace vrn
