// For tests of readers of nested text: a value wrapped in many levels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vrn::test {

// `open` `levels` times, then `inner`, then `close` as many times:
// nested(2, "[", "1", "]") is "[[1]]".
inline std::string nested(size_t levels, std::string_view open, std::string_view inner, std::string_view close) {
  std::string text;
  text.reserve(levels * (open.size() + close.size()) + inner.size());
  for (size_t i = 0; i < levels; ++i) text += open;
  text += inner;
  for (size_t i = 0; i < levels; ++i) text += close;
  return text;
}

}  // namespace vrn::test
