/*
 * Records the offset of each newline of a text once, in ascending order, then converts byte
 * offsets into line and column numbers by binary search over that list.
 */
#include "finder/line_index.h"

#include <algorithm>
#include <cstring>

namespace vrn {

LineIndex::LineIndex(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Lines of source are rarely shorter: most texts are indexed without
  // growing the list.
  newlines_.reserve(text.size() / 32 + 16);
  for (const char* p = begin; p < end;) {
    const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (!hit) break;
    const char* nl = static_cast<const char*>(hit);
    newlines_.push_back(static_cast<uint32_t>(nl - begin));
    p = nl + 1;
  }
}

uint32_t LineIndex::line(uint32_t offset) const {
  auto k = std::lower_bound(newlines_.begin(), newlines_.end(), offset) - newlines_.begin();
  return static_cast<uint32_t>(k) + 1;
}

Position LineIndex::position(uint32_t offset) const {
  auto k = static_cast<size_t>(std::lower_bound(newlines_.begin(), newlines_.end(), offset) - newlines_.begin());
  Position p;
  p.offset = offset;
  if (k == 0) {
    p.line = 1;
    p.column = offset;
  } else {
    p.line = static_cast<uint32_t>(k) + 1;
    // The column counts bytes after the previous newline: in "ab\ncd", offset 4 has k=1 and column
    // 4-(2+1)=1.
    p.column = offset - (newlines_[k - 1] + 1);
  }
  return p;
}

}  // namespace vrn
