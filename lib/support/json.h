// JSON reading and writing (backed by nlohmann::json).
//
// `Json` keeps object keys in ascending byte order, so readers visit members
// in that order and the writer prints them sorted; `OrderedJson` keeps
// insertion order, for records written in declaration order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vrn {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused when read: copying,
// printing and converting a value recurse once per level, so a hostile file
// could otherwise overflow the stack.
inline constexpr size_t kMaxJsonDepth = 128;

// Takes the arrays and objects of `value` apart from the innermost out,
// leaving it null, and allocates nothing on the way. The library's own
// destructor first moves a tree's elements into a new vector, which takes
// memory: a tree freed while memory runs out, or while an allocation
// failure unwinds, would end the program. Levels past kMaxJsonDepth are
// left to that destructor.
void free_json(Json* value) noexcept;

// A JSON value read from a text, or none; it frees its tree with free_json.
// Reads like std::optional<Json>.
class ParsedJson {
 public:
  ParsedJson() = default;
  explicit ParsedJson(Json&& value) noexcept : value_(std::move(value)), has_value_(true) {}
  ParsedJson(ParsedJson&& other) noexcept : value_(std::move(other.value_)), has_value_(other.has_value_) {
    other.has_value_ = false;
  }
  ParsedJson& operator=(ParsedJson&& other) noexcept {
    if (this != &other) {
      free_json(&value_);
      value_ = std::move(other.value_);
      has_value_ = other.has_value_;
      other.has_value_ = false;
    }
    return *this;
  }
  ~ParsedJson() { free_json(&value_); }

  bool has_value() const { return has_value_; }
  explicit operator bool() const { return has_value_; }
  Json& operator*() { return value_; }
  const Json& operator*() const { return value_; }
  Json* operator->() { return &value_; }
  const Json* operator->() const { return &value_; }

 private:
  Json value_;
  bool has_value_ = false;
};

// What a reader does with arrays and objects nested deeper than
// kMaxJsonDepth: refuse the text, or read it to any depth and keep each
// array or object that opens past the bound empty (for files whose own
// tools read any depth, and whose readers look only near the top).
enum class PastMaxDepth : uint8_t { Refuse, KeepEmpty };

// Parses strict JSON (no comments, no trailing commas); of a key given
// twice in one object the last value counts. A NUL byte ends nothing: one
// after the value is refused like any other. On failure returns nothing
// and sets `err` to a message naming the line and column, valid UTF-8
// whatever the text. The parse takes no recursion at any depth.
ParsedJson parse_json(std::string_view text, std::string* err, PastMaxDepth past = PastMaxDepth::Refuse);

// The message of the library's exception `what` without its
// "[json.exception...] " tag; the token it quotes ("last read: '...'") is
// clipped like any quoted value, since one token can be a whole file, and
// a character it holds only part of becomes U+FFFD.
std::string json_error_text(std::string_view what);

// Two-space indentation, one member or element per line, ": " after keys,
// "[]" and "{}" when empty, no line feed at the end; doubles in their
// shortest round-trip form with ".0" on whole values and never an exponent
// (0.0000001, not 1e-07); NaN and infinities as null. Text that is not
// valid UTF-8 gets U+FFFD in place of each bad byte.
std::string write_json(const Json& value);
std::string write_json(const OrderedJson& value);

}  // namespace vrn

namespace vrn {

// write_json's text of `value` appended to `out` as if nested `depth` levels
// deep: every line it breaks is indented by 2 * depth more spaces.
void append_json(std::string* out, const Json& value, size_t depth);
void append_json(std::string* out, const OrderedJson& value, size_t depth);

// A JSON string as write_json writes one: quoted, escaped, bad UTF-8
// replaced.
void append_json_string(std::string* out, std::string_view text);

// Writes JSON text straight from records, in write_json's layout, with no
// value built first (a value tree would need memory to be freed): members
// go out in the order they are written, so a caller that mimics a sorted
// `Json` writes its keys sorted. The text appended to `out` sits `depth`
// levels deep.
class JsonText {
 public:
  // Records nest a few levels: room for them, taken once.
  JsonText(std::string* out, size_t depth) : out_(out), depth_(depth) { frames_.reserve(8); }

  void open_object() { open('{', true); }
  void open_array() { open('[', false); }
  void close();
  // An object's member name; its value follows.
  void key(std::string_view name);
  void string(std::string_view text);
  void integer(uint64_t value);
  void signed_integer(int64_t value);
  // As write_json writes a double: shortest form, never an exponent.
  void number(double value);
  void boolean(bool value);
  void null();
  // A member with a scalar value.
  void member(std::string_view name, std::string_view text) {
    key(name);
    string(text);
  }
  void member(std::string_view name, uint64_t value) {
    key(name);
    integer(value);
  }

 private:
  struct Frame {
    bool object;
    bool empty;
  };
  void open(char bracket, bool object);
  void separate();
  void newline(size_t level);

  std::string* out_;
  size_t depth_;
  std::vector<Frame> frames_;
};

}  // namespace vrn
