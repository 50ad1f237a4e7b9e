/*
 * Turns a double into its sign, its shortest digits from scientific to_chars, and the decimal
 * point's position, then lays them out as plain text with zeros padded on either side.
 * split_decimal appends the sign before it rejects zero, so negative zero prints as "-0".
 */
#include "support/decimal.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace vrn {

bool split_decimal(double value, std::string* out, std::string* digits, int* point) {
  if (std::signbit(value)) {
    out->push_back('-');
    value = -value;
  }
  if (value == 0) return false;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = text.find('e');
  digits->clear();
  for (char c : text.substr(0, e)) {
    if (c != '.') digits->push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  // from_chars takes a minus sign but not a plus, so an exponent such as "+02" loses its plus
  // first.
  if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  *point = exponent + 1;
  return true;
}

std::string plain_decimal(double value) {
  std::string out;
  std::string digits;
  int point = 0;
  if (!split_decimal(value, &out, &digits, &point)) return out + "0";
  int length = static_cast<int>(digits.size());
  // 1e-7 gives digits "1" and point -6: "0.", six zeros, then "1".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else if (point >= length) {
    out += digits;
    out.append(static_cast<size_t>(point - length), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  }
  return out;
}

}  // namespace vrn
