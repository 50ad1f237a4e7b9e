// A map from short texts (identifiers, specifiers) to 32-bit values for the
// per-file tables of an analysis: open addressing in one array, so a table
// of a file costs one allocation where a node-based map costs one per name.
// The keys are views: what they view must outlive the map.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "support/text_hash.h"

namespace vrn {

class NameMap {
 public:
  // The value of `name`, or nullptr.
  const uint32_t* find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[probe(name, short_text_hash(name))];
    return slot.used ? &slot.value : nullptr;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Adds `name` with `value` unless it is there; gives its value either way
  // and whether it was added.
  std::pair<uint32_t, bool> try_emplace(std::string_view name, uint32_t value) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const uint64_t h = short_text_hash(name);
    Slot& slot = slots_[probe(name, h)];
    if (slot.used) return {slot.value, false};
    slot = {name, value, static_cast<uint32_t>(h >> 32), true};
    ++count_;
    return {value, true};
  }
  // Adds `name` (value 0); whether it was not there.
  bool insert(std::string_view name) { return try_emplace(name, 0).second; }

  // Room for `n` names without growing.
  void reserve(size_t n) {
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  struct Slot {
    std::string_view key;
    uint32_t value = 0;
    uint32_t tag = 0;  // the high half of the key's hash
    bool used = false;
  };
  size_t mask() const { return slots_.size() - 1; }
  // The slot holding `name`, or the free one where it goes.
  size_t probe(std::string_view name, uint64_t h) const {
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    size_t i = h & mask();
    while (slots_[i].used && (slots_[i].tag != tag || slots_[i].key != name)) i = (i + 1) & mask();
    return i;
  }
  void grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }
  void rehash(size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(size, Slot{});
    for (const Slot& s : old) {
      if (!s.used) continue;
      size_t i = short_text_hash(s.key) & mask();
      while (slots_[i].used) i = (i + 1) & mask();
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace vrn
