/*
 * Implements the scanners declared in markup.h, each over a half-open range [from, to) of the
 * text. tag_end and closing_brace move with next_stop, which skips every byte not marked in its
 * 256-entry table, and make a decision only at quotes, braces and their end byte. closing_brace
 * passes each '/' to comment_end and continues after the comment. find_ignoring_case uses memchr
 * to find the needle's first byte, then compares the remaining bytes.
 */
#include "lang/sfc/markup.h"

#include <array>
#include <cstring>

namespace vrn::markup {

uint32_t find_ignoring_case(std::string_view text, uint32_t from, uint32_t to, std::string_view needle) {
  const size_t n = needle.size();
  // An empty needle finds nothing and gives `to`, the same as a miss.
  if (n == 0 || to < n) return to;
  const char first = needle[0];
  const char* base = text.data();
  uint32_t i = from;
  while (i + n <= to) {
    // The needles all start with '<', which has no other case.
    const void* hit = std::memchr(base + i, first, to - n + 1 - i);
    if (!hit) return to;
    i = static_cast<uint32_t>(static_cast<const char*>(hit) - base);
    size_t k = 1;
    while (k < n && ascii_lower(base[i + k]) == needle[k]) ++k;
    if (k == n) return i;
    ++i;
  }
  return to;
}

namespace {

// The bytes at which tag_end has something to decide;
// the runs between them are stepped over with one look-up a byte.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'"', '\'', '`', '{', '}', '>'}) stops[c] = true;
  return stops;
}();

// closing_brace also decides at a '/', which may open a comment.
constexpr std::array<bool, 256> kBraceStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'"', '\'', '`', '{', '}', '/'}) stops[c] = true;
  return stops;
}();

uint32_t next_stop(const std::array<bool, 256>& stops, std::string_view text, uint32_t i, uint32_t to) {
  while (i < to && !stops[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

}  // namespace

std::optional<uint32_t> tag_end(std::string_view text, uint32_t from, uint32_t to) {
  uint32_t depth = 0;
  for (uint32_t i = next_stop(kStops, text, from, to); i < to; i = next_stop(kStops, text, i + 1, to)) {
    char c = text[i];
    // These quotes have no escapes: the run ends at the next byte equal to the opener.
    if (c == '"' || c == '\'' || (c == '`' && depth > 0)) {
      const void* close = std::memchr(text.data() + i + 1, c, to - i - 1);
      if (!close) return std::nullopt;
      i = static_cast<uint32_t>(static_cast<const char*>(close) - text.data());
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // A stray '}' at depth zero is ignored, so "}}>" ends at offset 2.
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> closing_brace(std::string_view text, uint32_t from, uint32_t to) {
  uint32_t depth = 0;
  for (uint32_t i = next_stop(kBraceStops, text, from, to); i < to; i = next_stop(kBraceStops, text, i + 1, to)) {
    char c = text[i];
    if (c == '"' || c == '\'' || c == '`') {
      ++i;
      while (i < to && text[i] != c) i += text[i] == '\\' ? 2 : 1;
      if (i >= to) return std::nullopt;
    } else if (c == '/') {
      // A comment's last byte, so that the next stop is looked for after it.
      if (std::optional<uint32_t> after = comment_end(text, i, to)) i = *after - 1;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> comment_end(std::string_view text, uint32_t at, uint32_t to) {
  // A '/' that is the range's last byte can start no comment.
  if (at + 1 >= to) return std::nullopt;
  if (text[at + 1] == '*') {
    size_t close = text.substr(0, to).find("*/", at + 2);
    // An unclosed block comment runs to `to`.
    return close == std::string_view::npos ? to : static_cast<uint32_t>(close + 2);
  }
  if (text[at + 1] != '/' || (at > 0 && text[at - 1] == ':')) return std::nullopt;
  uint32_t i = at + 2;
  while (i < to && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

}  // namespace vrn::markup
