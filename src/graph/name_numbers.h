// Distinct names numbered in the order they first come, for the passes of
// the graph that read every use or symbol and look its name up.
//
// Millions of lookups of a few thousand names: one flat slot array and a
// hash of a few words, where a std::unordered_map allocates a node per
// name and hashes byte by byte.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "support/fatal.h"
#include "support/text_hash.h"

namespace vrn {

class NameNumbers {
 public:
  // The name's number, given the next one when it is new; the bool tells
  // whether it was.
  std::pair<uint32_t, bool> add(std::string_view name) {
    if ((names_.size() + 1) * 2 > slots_.size()) grow();
    const uint64_t hash = short_text_hash(name);
    Slot& slot = slots_[probe(name, hash)];
    if (slot.number != kEmpty) return {slot.number, false};
    if (names_.size() >= kEmpty) fatal("too many distinct names");
    slot = {static_cast<uint32_t>(names_.size()), tag_of(hash)};
    names_.push_back(name);
    return {slot.number, true};
  }
  std::optional<uint32_t> find(std::string_view name) const {
    if (names_.empty()) return std::nullopt;
    const Slot& slot = slots_[probe(name, short_text_hash(name))];
    if (slot.number == kEmpty) return std::nullopt;
    return slot.number;
  }
  // Room for `count` names in all, so that adding them never grows the
  // table: each growth reads every name again to place it.
  void reserve(size_t count) {
    names_.reserve(count);
    const size_t size = table_size(count, slots_.empty() ? kFirstSize : slots_.size());
    if (size != slots_.size()) rehash(size);
  }
  // Forgets every name, leaving a table sized for `count` of them: for a
  // table filled again and again with a few names, as large only as each
  // filling needs.
  void reset(size_t count) {
    names_.clear();
    slots_.assign(table_size(count, 16), Slot{});
  }
  // Every name, by number.
  const std::vector<std::string_view>& names() const { return names_; }
  size_t size() const { return names_.size(); }

 private:
  struct Slot {
    uint32_t number = kEmpty;
    uint32_t tag = 0;  // high bits of the name's hash
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kFirstSize = 64;
  static uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
  // The size from `size` on, doubled, that holds `count` names at most
  // half full.
  static size_t table_size(size_t count, size_t size) {
    while ((count + 1) * 2 > size) size *= 2;
    return size;
  }

  size_t probe(std::string_view name, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint32_t tag = tag_of(hash);
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.number == kEmpty || (slot.tag == tag && names_[slot.number] == name)) return i;
    }
  }
  void grow() { rehash(slots_.empty() ? kFirstSize : slots_.size() * 2); }
  void rehash(size_t size) {
    slots_.assign(size, Slot{});
    const size_t mask = size - 1;
    for (uint32_t n = 0; n < names_.size(); ++n) {
      size_t i = static_cast<size_t>(short_text_hash(names_[n])) & mask;
      while (slots_[i].number != kEmpty) i = (i + 1) & mask;
      slots_[i] = {n, tag_of(short_text_hash(names_[n]))};
    }
  }

  std::vector<Slot> slots_;  // size 0 or a power of two, at most half full
  std::vector<std::string_view> names_;
};

}  // namespace vrn
