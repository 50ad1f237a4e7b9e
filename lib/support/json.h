// JSON reading and writing (backed by nlohmann::json).
//
// `Json` keeps object keys in ascending byte order, so readers visit members
// in that order and the writer prints them sorted; `OrderedJson` keeps
// insertion order, for records written in declaration order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vrn {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused when read: copying,
// printing and converting a value recurse once per level, so a hostile file
// could otherwise overflow the stack.
inline constexpr size_t kMaxJsonDepth = 128;

// Parses strict JSON (no comments, no trailing commas) nested at most
// kMaxJsonDepth levels. On failure returns nothing and sets `err` to a
// message naming the line and column.
std::optional<Json> parse_json(std::string_view text, std::string* err);

// Two-space indentation, one member or element per line, ": " after keys,
// "[]" and "{}" when empty, no line feed at the end; doubles in their
// shortest round-trip form with ".0" on whole values and never an exponent
// (0.0000001, not 1e-07); NaN and infinities as null. Text that is not
// valid UTF-8 gets U+FFFD in place of each bad byte.
std::string write_json(const Json& value);
std::string write_json(const OrderedJson& value);

}  // namespace vrn
