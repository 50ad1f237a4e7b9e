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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the longest start of `token` that is a number of JSON's
// grammar, -?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?; 0 when none is.
size_t json_number_length(std::string_view token) {
  size_t i = 0;
  auto digits = [&](size_t from) {
    size_t end = from;
    while (end < token.size() && is_digit(token[end])) ++end;
    return end;
  };
  if (i < token.size() && token[i] == '-') ++i;
  if (i < token.size() && token[i] == '0') {
    ++i;
  } else if (size_t end = digits(i); end > i) {
    i = end;
  } else {
    return 0;
  }
  if (i + 1 < token.size() && token[i] == '.' && is_digit(token[i + 1])) i = digits(i + 1);
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    size_t sign = i + 1 < token.size() && (token[i + 1] == '+' || token[i + 1] == '-') ? i + 2 : i + 1;
    if (size_t end = digits(sign); end > sign) i = end;
  }
  return i;
}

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
      // Only the number: of "1e400e5" the rest stays, for the parser to
      // refuse as JSON.parse does.
      const std::string number = out.substr(i, json_number_length(std::string_view(out).substr(i, end - i)));
      if (!number.empty() && std::isinf(std::strtod(number.c_str(), nullptr))) {
        out.replace(i, number.size(), "0" + std::string(number.size() - 1, ' '));
      }
      i = end - 1;
    }
  }
  return out;
}

ParsedJson parse_json_like_js(std::string_view text, std::string* err) {
  ParsedJson json = parse_json(text, err, PastMaxDepth::KeepEmpty);
  if (json) return json;
  // Rare: the text is rewritten only when the strict parser refused it.
  const std::string relaxed = json_text_like_js(text);
  if (relaxed == text) return json;
  // Positions did not move: the second message points where the first would.
  ParsedJson retried = parse_json(relaxed, err, PastMaxDepth::KeepEmpty);
  if (retried && err) err->clear();
  return retried;
}

}  // namespace vrn
