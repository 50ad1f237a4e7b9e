// A small open-addressing index for the collector's per-file tables: it maps
// a key's hash to the key's position in a list that the caller keeps, so
// that the list and the index can be reused from file to file without an
// allocation per entry. The caller compares keys; the index keeps only a
// tag of each hash and the position.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vrn {

class FlatIndex {
 public:
  // Empties the index, with room for about `expected` keys.
  void reset(size_t expected) {
    size_t n = 16;
    while (n < 2 * expected) n *= 2;
    slots_.assign(n, Slot{});
    count_ = 0;
  }

  // The position of the key whose hash is `hash` and for which
  // `same(position)` holds, or nothing.
  template <typename Same>
  std::optional<uint32_t> find(uint64_t hash, Same&& same) const {
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position == 0) return std::nullopt;
      if (slot.tag == tag && same(slot.position - 1)) return slot.position - 1;
    }
  }

  // Enters a key that is not in the index yet. When the index is half full
  // it doubles, asking `hash_of(position)` for the hash of each key.
  template <typename HashOf>
  void insert(uint64_t hash, uint32_t position, HashOf&& hash_of) {
    place(hash, position);
    if (++count_ * 2 > slots_.size()) {
      std::vector<Slot> old(slots_.size() * 2);
      old.swap(slots_);
      for (const Slot& s : old) {
        if (s.position != 0) place(hash_of(s.position - 1), s.position - 1);
      }
    }
  }

 private:
  struct Slot {
    uint32_t tag = 0;       // high bits of the key's hash
    uint32_t position = 0;  // the key's position plus one; 0 for an empty slot
  };

  void place(uint64_t hash, uint32_t position) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].position != 0) i = (i + 1) & mask;
    slots_[i] = {static_cast<uint32_t>(hash >> 32), position + 1};
  }

  std::vector<Slot> slots_{16};
  size_t count_ = 0;
};

}  // namespace vrn
