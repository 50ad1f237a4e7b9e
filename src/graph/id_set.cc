/*
 * Finds the next member for iteration and compares sets by their members rather than by bitmap
 * length.
 */
#include "graph/id_set.h"

#include <algorithm>
#include <bit>

namespace vrn {

size_t IdSet::next_from(size_t pos) const {
  const size_t end = words_.size() * 64;
  if (pos >= end) return end;
  size_t w = pos / 64;
  // Masks off the bits below pos in its word: pos 70 reads word 1 from bit 6 up.
  uint64_t word = words_[w] & (~uint64_t{0} << (pos % 64));
  while (word == 0) {
    if (++w == words_.size()) return end;
    word = words_[w];
  }
  return w * 64 + static_cast<size_t>(std::countr_zero(word));
}

bool operator==(const IdSet& a, const IdSet& b) {
  if (a.size_ != b.size_) return false;
  const std::vector<uint64_t>& shorter = a.words_.size() <= b.words_.size() ? a.words_ : b.words_;
  const std::vector<uint64_t>& longer = a.words_.size() <= b.words_.size() ? b.words_ : a.words_;
  if (!std::equal(shorter.begin(), shorter.end(), longer.begin())) return false;
  // Extra words, such as those reserve() adds, must hold no ids.
  return std::all_of(longer.begin() + static_cast<std::ptrdiff_t>(shorter.size()), longer.end(),
                     [](uint64_t w) { return w == 0; });
}

}  // namespace vrn
