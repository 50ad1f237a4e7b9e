#include "lang/javascript/jsonc.h"

#include <cctype>

#include "lang/javascript/strip_js_comments.h"
#include "support/json_like_js.h"

namespace vrn {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_word_byte(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

void append_unit(std::string* out, unsigned unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->append("\\u00");
  out->push_back(kHex[(unit >> 4) & 0xF]);
  out->push_back(kHex[unit & 0xF]);
}

// Copies the string that opens at `i` (a double quote) into `out`, its
// escapes made JSON's; returns the position after it.
size_t copy_string(std::string_view text, size_t i, std::string* out) {
  out->push_back('"');
  ++i;
  while (i < text.size()) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') {
      out->push_back(c);
      return i + 1;
    }
    if (c == '\n' || c == '\r') return i;  // unterminated: the parse refuses it
    if (byte < 0x20) {
      append_unit(out, byte);
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out->push_back(c);
      ++i;
      continue;
    }
    const char e = text[i + 1];
    const std::string_view kept = "\"\\/bfnrtu";
    if (kept.find(e) != std::string_view::npos) {
      out->push_back(c);
      out->push_back(e);
      i += 2;
    } else if (e == 'x' && i + 3 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 2])) &&
               isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out->append("\\u00");
      out->append(text.substr(i + 2, 2));
      i += 4;
    } else if (e == 'v') {
      append_unit(out, 0x0B);
      i += 2;
    } else if (e == '0' && !(i + 2 < text.size() && is_digit(text[i + 2]))) {
      append_unit(out, 0);
      i += 2;
    } else if (e == '\r') {
      i += i + 2 < text.size() && text[i + 2] == '\n' ? 3 : 2;
    } else if (e == '\n') {
      i += 2;
    } else {
      i += 1;  // the character itself, with the next round
    }
  }
  return i;
}

}  // namespace

std::string js_literals_as_json(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = copy_string(text, i, &out);
      continue;
    }
    const bool number_start = is_digit(c) || (c == '.' && i + 1 < text.size() && is_digit(text[i + 1]));
    if (number_start && (i == 0 || !is_word_byte(text[i - 1]))) {
      size_t end = i;
      while (end < text.size()) {
        const char d = text[end];
        const bool exponent_sign = (d == '+' || d == '-') && (text[end - 1] == 'e' || text[end - 1] == 'E') &&
                                   !(text[i] == '0' && end > i + 1 && (text[i + 1] == 'x' || text[i + 1] == 'X'));
        if (!is_word_byte(d) && d != '.' && !exponent_sign) break;
        ++end;
      }
      out.push_back('0');
      i = end;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

ParsedJson parse_jsonc(std::string_view text, std::string* err) {
  std::string json = js_literals_as_json(remove_trailing_commas(strip_js_comments(text)));
  if (is_blank(json)) return ParsedJson(Json::object());
  return parse_json_like_js(json, err);
}

}  // namespace vrn
