// Lists of ids per owner stored flat, and how they are made from
// (owner, item) pairs: at once, or in parts side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vrn {

// The items of owner i are items[start[i]] up to items[start[i + 1]].
struct Adjacency {
  std::vector<uint32_t> start;
  std::vector<uint32_t> items;

  std::span<const uint32_t> of(uint32_t owner) const {
    return {items.data() + start[owner], items.data() + start[owner + 1]};
  }
};

using OwnerItemPairs = std::vector<std::pair<uint32_t, uint32_t>>;  // (owner, item)

// Groups the pairs by owner, keeping their order within each owner. The
// pairs may come in ranges, read one after another. Owners and items out of
// range mean a graph that breaks its own invariants.
Adjacency make_adjacency(size_t owners, size_t items, std::span<const OwnerItemPairs> ranges);
Adjacency make_adjacency(size_t owners, size_t items, const OwnerItemPairs& pairs);

// make_adjacency in parts, to the same lists. Ranges of records add their
// pairs side by side, a task per range; size() then sizes the lists on one
// thread, and place() fills the lists of a part of the owners, a task per
// part side by side: each part reads every range's pairs and keeps those
// of its own owners, in the ranges' order.
class AdjacencyParts {
 public:
  AdjacencyParts(size_t owners, size_t items, size_t ranges, size_t parts);

  size_t parts() const { return parts_; }
  void add(size_t range, uint32_t owner, uint32_t item);
  // The range's pairs at once, taking over their list: for pairs made
  // before the owners were known, which would otherwise be copied.
  void add_range(size_t range, OwnerItemPairs pairs);
  const OwnerItemPairs& pairs(size_t range) const { return ranges_[range].pairs; }
  // Backs `out` with memory for at most `most` items: the costly part of
  // sizing, which may run beside the adding, so that size() only cuts.
  void reserve(Adjacency* out, size_t most) const;
  void size(Adjacency* out);
  void place(size_t part, Adjacency* out) const;
  // Frees the ranges' pairs, once every part is placed.
  void free_pairs();

 private:
  struct Range {
    OwnerItemPairs pairs;
    std::vector<size_t> per_part;  // pairs per part of the owners
  };
  size_t owners_;
  size_t items_;
  size_t parts_;
  size_t width_;  // owners per part
  std::vector<Range> ranges_;
  std::vector<size_t> first_;  // per part, the place of its first item
};

}  // namespace vrn
