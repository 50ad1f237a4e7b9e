#include "lang/javascript/jsonc.h"

#include <algorithm>
#include <cctype>

#include "lang/javascript/strip_js_comments.h"
#include "support/json_like_js.h"
#include "support/utf8.h"

namespace vrn {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }
bool is_binary_digit(char c) { return c == '0' || c == '1'; }

bool is_word_byte(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The length in bytes of the white space or line terminator at `i` that
// the compiler skips between tokens, or 0. Its set is the language's
// (Unicode space separators, tab, vertical tab, form feed, U+FEFF, the
// line terminators) with U+0085 and U+200B added.
size_t white_space_at(std::string_view text, size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f') return 1;
  if (byte < 0x80) return 0;
  size_t end = i;
  const char32_t cp = decode_utf8(text, &end);
  const bool space = cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x2028 ||
                     cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
  return space ? end - i : 0;
}

// Whether the character before `i` belongs to a word, which a digit at
// `i` would continue.
bool after_word(std::string_view text, size_t i) {
  if (i == 0) return false;
  size_t start = i - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return is_word_byte(text[start]) && white_space_at(text, start) == 0;
}

bool number_starts_at(std::string_view text, size_t i) {
  return i < text.size() && (is_digit(text[i]) || (text[i] == '.' && i + 1 < text.size() && is_digit(text[i + 1])));
}

// The end of the digits at `i` (one at least), where '_' may stand only
// between two of them; npos when no digit is there.
size_t digits_end(std::string_view s, size_t i, bool (*digit)(char)) {
  if (i >= s.size() || !digit(s[i])) return std::string_view::npos;
  ++i;
  while (i < s.size()) {
    if (digit(s[i])) {
      ++i;
    } else if (s[i] == '_' && i + 1 < s.size() && digit(s[i + 1])) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// Whether `s` is one numeric literal that the compiler takes as a value:
// decimal (1, 1.5, .5, 5., 1e-3), hexadecimal, octal or binary (0x1F, 0o17,
// 0b1), with '_' between digits; not a bigint, a legacy octal (017) or a
// decimal with a leading zero (08).
bool is_js_number(std::string_view s) {
  constexpr size_t npos = std::string_view::npos;
  if (s.size() >= 2 && s[0] == '0') {
    const char base = static_cast<char>(s[1] | 0x20);
    if (base == 'x' || base == 'o' || base == 'b') {
      auto digit = base == 'x' ? is_hex_digit : base == 'o' ? is_octal_digit : is_binary_digit;
      return digits_end(s, 2, digit) == s.size();
    }
    if (is_digit(s[1]) || s[1] == '_') return false;
  }
  size_t i = 0;
  if (s[0] != '.' && (i = digits_end(s, 0, is_digit)) == npos) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i < s.size() && is_digit(s[i])) i = digits_end(s, i, is_digit);
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if ((i = digits_end(s, i, is_digit)) == npos) return false;
  }
  return i == s.size();
}

// The end of the run of characters that the number at `i` spans as the
// compiler sees it: what could continue a number or an identifier, and a
// sign after the exponent mark of a decimal number.
size_t number_run_end(std::string_view text, size_t i) {
  const bool radix = text[i] == '0' && i + 1 < text.size() && (text[i + 1] | 0x20) == 'x';
  size_t end = i;
  while (end < text.size()) {
    const char d = text[end];
    const bool exponent_sign = (d == '+' || d == '-') && !radix && (text[end - 1] | 0x20) == 'e';
    if (!(is_word_byte(d) || d == '.' || exponent_sign) || white_space_at(text, end) > 0) break;
    ++end;
  }
  return end;
}

void append_unit(std::string* out, unsigned unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHex[(unit >> shift) & 0xF]);
}

// The code point of the escape "\u{...}" at `i` (the backslash), with the
// position after it; false when the compiler refuses it (no digit, no
// closing brace, past U+10FFFF).
bool braced_escape(std::string_view text, size_t i, char32_t* cp, size_t* end) {
  size_t k = i + 3;
  char32_t value = 0;
  while (k < text.size() && is_hex_digit(text[k])) {
    const char d = text[k];
    value = value * 16 + static_cast<char32_t>(is_digit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
    if (value > 0x10FFFF) return false;
    ++k;
  }
  if (k == i + 3 || k >= text.size() || text[k] != '}') return false;
  *cp = value;
  *end = k + 1;
  return true;
}

// Copies the string that opens at `i` (a double quote) into `out`, its
// escapes made JSON's; returns the position after it. An escape that the
// compiler refuses is copied as written, for the JSON parser to refuse.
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
    const std::string_view kept = "\"\\/bfnrt";
    char32_t cp = 0;
    size_t end = 0;
    if (kept.find(e) != std::string_view::npos) {
      out->push_back(c);
      out->push_back(e);
      i += 2;
    } else if (e == 'u' && i + 2 < text.size() && text[i + 2] == '{' && braced_escape(text, i, &cp, &end)) {
      // As UTF-16 units, so that halves of a pair written apart join.
      if (cp >= 0x10000) {
        append_unit(out, 0xD800 + ((cp - 0x10000) >> 10));
        append_unit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        append_unit(out, cp);
      }
      i = end;
    } else if (e == 'x' && i + 3 < text.size() && is_hex_digit(text[i + 2]) && is_hex_digit(text[i + 3])) {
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
    } else if (text.substr(i + 1, 3) == "\xE2\x80\xA8" || text.substr(i + 1, 3) == "\xE2\x80\xA9") {
      i += 4;  // U+2028 and U+2029 end a line too
    } else if (e == 'u') {
      // Four hex digits, as JSON has them. Short of that, the escape is
      // copied as written through its first byte that is no hex digit, so
      // that nothing after it can complete it, for the JSON parser to refuse.
      size_t k = i + 2;
      while (k < i + 6 && k < text.size() && is_hex_digit(text[k])) ++k;
      const size_t copied = k == i + 6 ? 6 : std::min(k + 1, text.size()) - i;
      out->append(text.substr(i, copied));
      i += copied;
    } else if (e == 'x' || is_digit(e)) {
      // As written, for the JSON parser to refuse: a short \x, an octal
      // escape, \8, \9.
      out->push_back(c);
      ++i;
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
    if (size_t width = white_space_at(text, i)) {
      if (width == 1 && (c == '\n' || c == '\r')) {
        out.push_back(c);
      } else {
        out.append(width, ' ');
      }
      i += width;
      continue;
    }
    if (c == '-') {
      // The sign is a token of its own: white space may follow it.
      size_t next = i + 1;
      while (next < text.size()) {
        const size_t width = white_space_at(text, next);
        if (width == 0) break;
        next += width;
      }
      out.push_back(c);
      i = number_starts_at(text, next) ? next : i + 1;
      continue;
    }
    if (number_starts_at(text, i) && !after_word(text, i)) {
      const size_t end = number_run_end(text, i);
      const std::string_view run = text.substr(i, end - i);
      if (is_js_number(run)) {
        out.push_back('0');
      } else {
        out.append(run);  // the JSON parser refuses it, as the compiler does
      }
      i = end;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

ParsedJson parse_jsonc(std::string_view text, std::string* err) {
  // The compiler's file reader drops a byte-order mark; after it, a first
  // line that starts with "#!" is skipped.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (text.starts_with("#!")) text.remove_prefix(js_line_end(text, 0));
  bool unclosed = false;
  std::string json = remove_trailing_commas(js_literals_as_json(strip_js_comments(text, &unclosed)));
  if (unclosed) {
    if (err) *err = "a block comment is not closed: \"*/\" expected";
    return {};
  }
  if (is_blank(json)) return ParsedJson(Json::object());
  ParsedJson value = parse_json_like_js(json, err);
  if (value && !value->is_object()) {
    if (err) *err = "the top-level value must be an object";
    return {};
  }
  return value;
}

}  // namespace vrn
