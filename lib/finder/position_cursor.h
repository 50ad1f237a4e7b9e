// LineIndex::position for offsets that come mostly in ascending order, as a
// tree walk meets them: it starts from the line of the previous answer and
// steps a few lines before falling back to a binary search. Gives exactly
// what LineIndex::position gives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "finder/line_index.h"

namespace vrn {

class PositionCursor {
 public:
  explicit PositionCursor(const LineIndex& lines) : newlines_(lines.newlines()) {}

  Position position(uint32_t offset) {
    const size_t n = newlines_.size();
    // k is right when newlines_[k - 1] < offset <= newlines_[k].
    if (k_ > 0 && newlines_[k_ - 1] >= offset) {
      k_ = lower_bound(offset);
    } else {
      int steps = 0;
      while (k_ < n && newlines_[k_] < offset) {
        if (++steps > 8) {
          k_ = lower_bound(offset);
          break;
        }
        ++k_;
      }
    }
    Position p;
    p.offset = offset;
    p.line = static_cast<uint32_t>(k_) + 1;
    p.column = k_ == 0 ? offset : offset - (newlines_[k_ - 1] + 1);
    return p;
  }

 private:
  size_t lower_bound(uint32_t offset) const {
    return static_cast<size_t>(std::lower_bound(newlines_.begin(), newlines_.end(), offset) - newlines_.begin());
  }

  const std::vector<uint32_t>& newlines_;
  size_t k_ = 0;
};

}  // namespace vrn
