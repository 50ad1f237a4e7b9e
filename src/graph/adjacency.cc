/*
 * Builds per-owner lists of ids in the flat start/items form from (owner, item) pairs, with a
 * counting sort that keeps each owner's pairs in the order they are read. make_adjacency does it
 * in one pass over all ranges. AdjacencyParts splits the same work: add or add_range per range
 * counts each pair toward the part of owners it falls in, size() turns those counts into each
 * part's first place and sizes the lists, and place() per part fills only that part's slice, so
 * parts may run side by side. free_pairs() then drops the pairs.
 */
#include "graph/adjacency.h"

#include <algorithm>
#include <utility>

#include "support/fatal.h"
#include "support/memory.h"

namespace vrn {

// Counts each owner's pairs in start[owner + 1], sums them into starts, then places items with the
// starts as cursors. With 3 owners and pairs (1,a), (0,b), (1,c): counts 0,1,2,0 sum to 0,1,3,3;
// placing leaves items b, a, c and starts 1,3,3,3, which the shift makes 0,1,3,3.
Adjacency make_adjacency(size_t owners, size_t items, std::span<const OwnerItemPairs> ranges) {
  Adjacency a;
  reserve_populated(&a.start, owners + 1);
  a.start.assign(owners + 1, 0);
  size_t count = 0;
  for (const OwnerItemPairs& pairs : ranges) {
    for (const auto& [owner, item] : pairs) {
      if (owner >= owners || item >= items) fatal("module graph id out of range");
      ++a.start[owner + 1];
    }
    count += pairs.size();
  }
  for (size_t i = 0; i < owners; ++i) a.start[i + 1] += a.start[i];
  resize_populated(&a.items, count);
  // start[o] serves as owner o's cursor, ending at start[o + 1]; then every
  // entry moves up one place to be a start again.
  for (const OwnerItemPairs& pairs : ranges) {
    for (const auto& [owner, item] : pairs) a.items[a.start[owner]++] = item;
  }
  for (size_t i = owners; i > 0; --i) a.start[i] = a.start[i - 1];
  a.start[0] = 0;
  return a;
}

Adjacency make_adjacency(size_t owners, size_t items, const OwnerItemPairs& pairs) {
  return make_adjacency(owners, items, std::span<const OwnerItemPairs>(&pairs, 1));
}

// At least one part, and a width of at least one owner, so owner / width_ never divides by zero,
// even with no owners. With 3 owners and 8 parts the width is 1 and parts 3 to 7 are empty.
AdjacencyParts::AdjacencyParts(size_t owners, size_t items, size_t ranges, size_t parts)
    : owners_(owners),
      items_(items),
      parts_(std::max<size_t>(parts, 1)),
      width_(std::max<size_t>((owners + parts_ - 1) / parts_, 1)),
      ranges_(ranges),
      first_(parts_ + 1, 0) {
  for (Range& range : ranges_) range.per_part.assign(parts_, 0);
}

void AdjacencyParts::add(size_t range, uint32_t owner, uint32_t item) {
  if (owner >= owners_ || item >= items_) fatal("module graph id out of range");
  Range& r = ranges_[range];
  r.pairs.emplace_back(owner, item);
  ++r.per_part[owner / width_];
}

void AdjacencyParts::add_range(size_t range, OwnerItemPairs pairs) {
  Range& r = ranges_[range];
  for (const auto& [owner, item] : pairs) {
    if (owner >= owners_ || item >= items_) fatal("module graph id out of range");
    ++r.per_part[owner / width_];
  }
  // An empty range takes the list itself instead of copying it.
  if (r.pairs.empty()) {
    r.pairs = std::move(pairs);
  } else {
    r.pairs.insert(r.pairs.end(), pairs.begin(), pairs.end());
  }
}

void AdjacencyParts::reserve(Adjacency* out, size_t most) const {
  resize_populated(&out->start, owners_ + 1);
  resize_populated(&out->items, most);
}

// Each part's first place is the count of every range's pairs in earlier parts. The total is
// written as start[owners_] here, since no place() call writes it, and must fit the 32-bit ids.
void AdjacencyParts::size(Adjacency* out) {
  size_t count = 0;
  for (size_t p = 0; p < parts_; ++p) {
    first_[p] = count;
    for (const Range& range : ranges_) count += range.per_part[p];
  }
  first_[parts_] = count;
  if (count > UINT32_MAX) fatal("module graph id out of range");
  if (out->start.size() != owners_ + 1) resize_populated(&out->start, owners_ + 1);
  out->start[owners_] = static_cast<uint32_t>(count);
  // Memory from reserve() is kept; only a shortfall allocates.
  if (out->items.capacity() < count) reserve_populated(&out->items, count);
  out->items.resize(count);
}

void AdjacencyParts::place(size_t part, Adjacency* out) const {
  const size_t lo = std::min(owners_, part * width_);
  const size_t hi = std::min(owners_, lo + width_);
  // Parts past the last owner hold nothing.
  if (lo == hi) return;
  // A counting sort of the part's owners: their counts become their
  // cursors, which start where the earlier parts' items end.
  std::vector<uint32_t> cursor(hi - lo, 0);
  for (const Range& range : ranges_) {
    if (range.per_part[part] == 0) continue;
    for (const auto& [owner, item] : range.pairs) {
      if (owner >= lo && owner < hi) ++cursor[owner - lo];
    }
  }
  // Counts 2, 0, 3 with the part starting at 10 give starts 10, 12, 12; the cursors take those
  // same values and `at` ends at 15.
  auto at = static_cast<uint32_t>(first_[part]);
  for (size_t k = 0; k < hi - lo; ++k) {
    out->start[lo + k] = at;
    at += std::exchange(cursor[k], at);
  }
  // Items land only between first_[part] and first_[part + 1], and start entries only for this
  // part's owners, so no two parts write the same place.
  for (const Range& range : ranges_) {
    if (range.per_part[part] == 0) continue;
    for (const auto& [owner, item] : range.pairs) {
      if (owner >= lo && owner < hi) out->items[cursor[owner - lo]++] = item;
    }
  }
}

void AdjacencyParts::free_pairs() {
  // Swapping with an empty list gives the memory back, which clear() would keep.
  for (Range& range : ranges_) OwnerItemPairs().swap(range.pairs);
}

}  // namespace vrn
