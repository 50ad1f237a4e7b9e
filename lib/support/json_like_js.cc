#include "support/json_like_js.h"

#include <cmath>
#include <cstdlib>

namespace vrn {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code unit of the escape "\uXXXX" at `at`, or -1.
long escaped_unit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  for (size_t k = at + 2; k < at + 6; ++k) {
    if (!is_hex(text[k])) return -1;
  }
  return std::strtol(std::string(text.substr(at + 2, 4)).c_str(), nullptr, 16);
}

bool is_number_byte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

std::string json_text_like_js(std::string_view text) {
  std::string out(text);
  bool in_string = false;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\') {
        const long unit = escaped_unit(out, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          const long low = escaped_unit(out, i + 6);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            i += 11;  // a pair
            continue;
          }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) out.replace(i + 2, 4, "fffd");
        i += unit >= 0 ? 5 : 1;
      }
    } else if (c == '"') {
      in_string = true;
    } else if ((c >= '0' && c <= '9') || c == '-') {
      size_t end = i;
      while (end < out.size() && is_number_byte(out[end])) ++end;
      const std::string token = out.substr(i, end - i);
      if (std::isinf(std::strtod(token.c_str(), nullptr))) out.replace(i, token.size(), "0" + std::string(token.size() - 1, ' '));
      i = end - 1;
    }
  }
  return out;
}

ParsedJson parse_json_like_js(std::string_view text, std::string* err) {
  ParsedJson json = parse_json(text, err);
  if (json) return json;
  // Rare: the text is rewritten only when the strict parser refused it.
  const std::string relaxed = json_text_like_js(text);
  if (relaxed == text) return json;
  // Positions did not move: the second message points where the first would.
  ParsedJson retried = parse_json(relaxed, err);
  if (retried && err) err->clear();
  return retried;
}

}  // namespace vrn
