/*
 * Turns values into the text that conversion messages show. Strings are cut to kQuotedValueLimit
 * bytes at a character boundary through utf8_prefix and then escaped. Floats take a fixed or
 * exponent form built from the digits split_decimal reports. describe_json and invalid_type join
 * these pieces into "invalid type: ..., expected ..." messages.
 */
#include "support/value_text.h"

#include <cmath>
#include <cstdio>

#include "support/decimal.h"
#include "support/utf8.h"

namespace vrn {

std::string float_text(double value) {
  std::string out;
  std::string digits;
  int point = 0;
  if (!split_decimal(value, &out, &digits, &point)) return out + "0.0";
  int length = static_cast<int>(digits.size());
  // `point` places the decimal point among `digits`. "15" with point 4 gives "1500.0", with point
  // 1 gives "1.5", and with point -3 gives "0.00015". Digits "1" with point 31 fall to the
  // exponent form "1e30", and "15" with point -6 gives "1.5e-7".
  if (point >= length && point <= 16) {
    out += digits;
    out.append(static_cast<size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

std::string clip_value(std::string_view text) {
  std::string_view prefix = utf8_prefix(text, kQuotedValueLimit);
  std::string out(prefix);
  if (prefix.size() < text.size()) out += "...";
  return out;
}

std::string debug_quoted(std::string_view whole) {
  // Clipping happens before escaping, so the result can exceed the limit once escapes are added,
  // and "..." lands inside the closing quote.
  std::string_view text = utf8_prefix(whole, kQuotedValueLimit);
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default: {
        unsigned code = c;
        // C1 controls arrive as the two bytes C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
          code = static_cast<unsigned char>(text[i + 1]) & 0x3F;
          code |= 0x80;
          ++i;
        } else if (c >= 0x20 && c != 0x7F) {
          out += static_cast<char>(c);
          break;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", code);
        out += buf;
        break;
      }
    }
  }
  if (text.size() < whole.size()) out += "...";
  out += '"';
  return out;
}

std::string display_double(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return plain_decimal(value);
}

std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + float_text(v.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + debug_quoted(v.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "unknown value";
  }
}

std::string invalid_type(const Json& v, std::string_view expected) {
  // For a JSON 5 with expected "a string", the result is "invalid type: integer `5`, expected a
  // string".
  return "invalid type: " + describe_json(v) + ", expected " + std::string(expected);
}

}  // namespace vrn
