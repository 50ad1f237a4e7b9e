// The JSON writer. The library's own dump prints doubles with exponents
// ("1e-07"), which our outputs never hold, so values are written here.
#include <charconv>
#include <cmath>
#include <vector>

#include "support/decimal.h"
#include "support/json.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

// Bytes below 0x80 are copied as they are, or escaped when they are a quote, a backslash or a
// control byte below 0x20; a byte from 0x80 up starts a sequence that decode_utf8 reads and
// advances over.
void append_json_string(std::string* out, std::string_view text) {
  out->push_back('"');
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // Invalid sequences become U+FFFD rather than failing the report.
      // A valid sequence is at least two bytes long.
      const size_t start = i;
      const char32_t cp = decode_utf8(text, &i);
      // A one-byte step means decode_utf8 took a byte that begins no valid sequence, and its code
      // point is written re-encoded: in the tests "a\xFF\xC3(" gives two U+FFFD.
      if (i - start == 1) {
        append_utf8(out, cp);
      } else {
        out->append(text.substr(start, i - start));
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': out->append("\\\""); break;
      case '\\': out->append("\\\\"); break;
      case '\b': out->append("\\b"); break;
      case '\f': out->append("\\f"); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\t': out->append("\\t"); break;
      default:
        if (c < 0x20) {
          out->append("\\u00");
          out->push_back(kHex[c >> 4]);
          out->push_back(kHex[c & 0xF]);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

namespace {

template <typename T>
void write_integer(T value, std::string* out) {
  // 24 bytes hold the longest 64-bit integer, 20 digits, and a minus sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  out->append(buf, r.ptr);
}

void write_double(double value, std::string* out) {
  if (!std::isfinite(value)) {
    out->append("null");  // JSON has no infinity or NaN
    return;
  }
  const size_t start = out->size();
  out->append(plain_decimal(value));
  // A whole value such as 25 comes out of plain_decimal as "25"; ".0" is added so that it reads
  // back as a double ("25.0"). The search starts at `start`, so a dot already earlier in `out` is
  // not counted.
  if (out->find('.', start) == std::string::npos) out->append(".0");
}

// Iterative, so the depth of a value never reaches the call stack.
template <typename J>
void write_value(const J& root, size_t depth, std::string* out_text) {
  // One open, non-empty container: the next child to write, the end, whether children carry keys,
  // and whether no comma is due yet.
  struct Frame {
    typename J::const_iterator it;
    typename J::const_iterator end;
    bool object;
    bool first;
  };
  std::vector<Frame> stack;
  std::string& out = *out_text;
  // Two spaces per level, counting `depth` levels of outer text that the value is appended into.
  auto newline = [&](size_t level) {
    out.push_back('\n');
    out.append((depth + level) * 2, ' ');
  };
  // Writes a scalar or an empty container whole, or opens a container.
  auto begin = [&](const J& v) {
    switch (v.type()) {
      case nlohmann::detail::value_t::object:
      case nlohmann::detail::value_t::array:
        if (v.empty()) {
          out.append(v.is_object() ? "{}" : "[]");
        } else {
          out.push_back(v.is_object() ? '{' : '[');
          stack.push_back({v.cbegin(), v.cend(), v.is_object(), true});
        }
        break;
      case nlohmann::detail::value_t::string:
        append_json_string(&out, v.template get_ref<const typename J::string_t&>());
        break;
      case nlohmann::detail::value_t::boolean:
        out.append(v.template get<bool>() ? "true" : "false");
        break;
      case nlohmann::detail::value_t::number_integer:
        write_integer(v.template get<typename J::number_integer_t>(), &out);
        break;
      case nlohmann::detail::value_t::number_unsigned:
        write_integer(v.template get<typename J::number_unsigned_t>(), &out);
        break;
      case nlohmann::detail::value_t::number_float:
        write_double(v.template get<double>(), &out);
        break;
      default:  // null, and the binary and discarded kinds we never build
        out.append("null");
        break;
    }
  };
  begin(root);
  // Each pass either closes the top container once its children are spent, or writes one child's
  // comma, line break and key and then starts that child.
  while (!stack.empty()) {
    Frame& f = stack.back();
    // After the pop, stack.size() is the container's own level, so its closing bracket lines up
    // with the line that opened it.
    if (f.it == f.end) {
      const bool object = f.object;
      stack.pop_back();
      newline(stack.size());
      out.push_back(object ? '}' : ']');
      continue;
    }
    if (!f.first) out.push_back(',');
    f.first = false;
    newline(stack.size());
    if (f.object) {
      append_json_string(&out, f.it.key());
      out.append(": ");
    }
    const J& child = f.it.value();
    ++f.it;  // before `begin`, which may grow the stack under `f`
    begin(child);
  }
}

}  // namespace

std::string write_json(const Json& value) {
  std::string out;
  write_value(value, 0, &out);
  return out;
}

std::string write_json(const OrderedJson& value) {
  std::string out;
  write_value(value, 0, &out);
  return out;
}

// With `depth` every line after the first is indented that many more levels; the first line takes
// no indent, as it continues the caller's text.
void append_json(std::string* out, const Json& value, size_t depth) { write_value(value, depth, out); }
void append_json(std::string* out, const OrderedJson& value, size_t depth) { write_value(value, depth, out); }

// Called before each value. Inside an array it writes the comma after an earlier element and
// breaks the line; inside an object key() has done both, and at top level, with no frame open,
// nothing is written.
void JsonText::separate() {
  if (frames_.empty()) return;
  Frame& f = frames_.back();
  if (f.object) return;  // the key is written already
  if (!f.empty) out_->push_back(',');
  f.empty = false;
  newline(frames_.size());
}

void JsonText::newline(size_t level) {
  out_->push_back('\n');
  out_->append((depth_ + level) * 2, ' ');
}

// separate() first, so the new container takes its place as an element of the enclosing one; its
// frame starts empty.
void JsonText::open(char bracket, bool object) {
  separate();
  out_->push_back(bracket);
  frames_.push_back({object, true});
}

// A frame must be open. An empty container closes right after its bracket ("[]"); otherwise the
// closing bracket goes on its own line at the parent's indent.
void JsonText::close() {
  const Frame f = frames_.back();
  frames_.pop_back();
  if (!f.empty) newline(frames_.size());
  out_->push_back(f.object ? '}' : ']');
}

// Needs an open object frame and comes before each of its values, carrying the comma and line
// break that separate() leaves out for objects.
void JsonText::key(std::string_view name) {
  Frame& f = frames_.back();
  if (!f.empty) out_->push_back(',');
  f.empty = false;
  newline(frames_.size());
  append_json_string(out_, name);
  out_->append(": ");
}

void JsonText::string(std::string_view text) {
  separate();
  append_json_string(out_, text);
}

void JsonText::integer(uint64_t value) {
  separate();
  write_integer(value, out_);
}

void JsonText::signed_integer(int64_t value) {
  separate();
  write_integer(value, out_);
}

void JsonText::number(double value) {
  separate();
  write_double(value, out_);
}

void JsonText::boolean(bool value) {
  separate();
  out_->append(value ? "true" : "false");
}

void JsonText::null() {
  separate();
  out_->append("null");
}

}  // namespace vrn
