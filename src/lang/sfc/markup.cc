#include "lang/sfc/markup.h"

#include <array>
#include <cstring>

namespace vrn::markup {

uint32_t find_ignoring_case(std::string_view text, uint32_t from, uint32_t to, std::string_view needle) {
  const size_t n = needle.size();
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

// The bytes at which tag_end and closing_brace have something to decide;
// the runs between them are stepped over with one look-up a byte.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char c : {'"', '\'', '`', '{', '}', '>'}) stops[c] = true;
  return stops;
}();

uint32_t next_stop(std::string_view text, uint32_t i, uint32_t to) {
  while (i < to && !kStops[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

}  // namespace

std::optional<uint32_t> tag_end(std::string_view text, uint32_t from, uint32_t to) {
  uint32_t depth = 0;
  for (uint32_t i = next_stop(text, from, to); i < to; i = next_stop(text, i + 1, to)) {
    char c = text[i];
    if (c == '"' || c == '\'' || (c == '`' && depth > 0)) {
      const void* close = std::memchr(text.data() + i + 1, c, to - i - 1);
      if (!close) return std::nullopt;
      i = static_cast<uint32_t>(static_cast<const char*>(close) - text.data());
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> closing_brace(std::string_view text, uint32_t from, uint32_t to) {
  uint32_t depth = 0;
  for (uint32_t i = next_stop(text, from, to); i < to; i = next_stop(text, i + 1, to)) {
    char c = text[i];
    if (c == '"' || c == '\'' || c == '`') {
      ++i;
      while (i < to && text[i] != c) i += text[i] == '\\' ? 2 : 1;
      if (i >= to) return std::nullopt;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace vrn::markup
