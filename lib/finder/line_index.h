// Byte offsets to line/column positions.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vrn {

// A location in a file's text. All zero stands for a use that has no place
// in the text (a name found inside a string).
struct Position {
  uint32_t line = 0;    // from 1
  uint32_t column = 0;  // bytes from the start of the line, from 0
  uint32_t offset = 0;  // bytes from the start of the text

  friend bool operator==(const Position&, const Position&) = default;
};

// The offsets of every '\n' of one text. A newline belongs to the line it
// ends; offsets past the end are not clamped.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  Position position(uint32_t offset) const;
  // Line (from 1) of an offset: position(offset).line, without the column.
  uint32_t line(uint32_t offset) const;

  const std::vector<uint32_t>& newlines() const { return newlines_; }

 private:
  std::vector<uint32_t> newlines_;
};

}  // namespace vrn
