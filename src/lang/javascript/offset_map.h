// Lookups keyed by a 32-bit byte offset, built once and then only read:
// sorted flat arrays, cheaper to build and probe than node-based hash
// containers for the few hundred keys of a typical file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vrn {

// Offset -> value. When a key is added more than once, the first value
// added wins.
class OffsetMap {
 public:
  void reserve(size_t n) { entries_.reserve(n); }
  void add(uint32_t offset, uint32_t value) { entries_.push_back({offset, value}); }
  // Call once after the last add.
  void seal() {
    auto by_offset = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Declarations mostly come in source order already.
    if (!std::is_sorted(entries_.begin(), entries_.end(), by_offset))
      std::stable_sort(entries_.begin(), entries_.end(), by_offset);
  }
  void clear() { entries_.clear(); }
  std::optional<uint32_t> find(uint32_t offset) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), offset,
                               [](const auto& e, uint32_t key) { return e.first < key; });
    if (it == entries_.end() || it->first != offset) return std::nullopt;
    return it->second;
  }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> entries_;
};

class OffsetSet {
 public:
  void add(uint32_t offset) { offsets_.push_back(offset); }
  void seal() {
    std::sort(offsets_.begin(), offsets_.end());
    offsets_.erase(std::unique(offsets_.begin(), offsets_.end()), offsets_.end());
  }
  // Adds one offset and keeps the set sealed, for a set read while it
  // grows (offsets come mostly in increasing order).
  void insert(uint32_t offset) {
    auto it = std::lower_bound(offsets_.begin(), offsets_.end(), offset);
    if (it == offsets_.end() || *it != offset) offsets_.insert(it, offset);
  }
  bool contains(uint32_t offset) const {
    return !offsets_.empty() && std::binary_search(offsets_.begin(), offsets_.end(), offset);
  }
  bool empty() const { return offsets_.empty(); }
  std::vector<uint32_t>::const_iterator begin() const { return offsets_.begin(); }
  std::vector<uint32_t>::const_iterator end() const { return offsets_.end(); }

 private:
  std::vector<uint32_t> offsets_;
};

}  // namespace vrn
