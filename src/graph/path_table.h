// A hash table from paths to 32-bit values, for the lookups of module
// resolution: several per import, most of them misses.
//
// Keys compare and hash as paths, component by component (path_equals), so
// "a//b" finds "a/b". Open addressing over one flat slot array: a miss
// touches one slot, a hit the slot and the key's text. Keys live in blocks
// that never move, so the views handed out stay valid for the table's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "support/path.h"

namespace vrn {

// A path_hash with its bits mixed, for the tables that take a slot from
// its high bits.
inline uint64_t mix_path_hash(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

class PathTable {
 public:
  PathTable() = default;
  PathTable(PathTable&&) noexcept = default;
  PathTable& operator=(PathTable&&) noexcept = default;
  PathTable(const PathTable&) = delete;
  PathTable& operator=(const PathTable&) = delete;

  // Adds the path with its value; false when an equal path is there already
  // (its value is kept).
  bool insert(std::string_view path, uint32_t value = 0);
  // Adds the path, or replaces the value of an equal path. Returns the
  // key's text as the table keeps it.
  std::string_view insert_or_assign(std::string_view path, uint32_t value) {
    return insert_or_assign(path, value, path_hash(path));
  }
  // The same, for a caller that has path_hash(path) at hand already.
  std::string_view insert_or_assign(std::string_view path, uint32_t value, size_t path_hash);
  // Makes room for `count` paths in all, so that adding them does not grow
  // the table step by step.
  void reserve(size_t count);

  std::optional<uint32_t> find(std::string_view path) const;
  bool contains(std::string_view path) const { return find(path).has_value(); }
  // The same, for a caller that has path_hash(path) at hand already.
  std::optional<uint32_t> find(std::string_view path, size_t path_hash) const;
  bool contains(std::string_view path, size_t path_hash) const { return find(path, path_hash).has_value(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  struct Entry {
    std::string_view path;  // the text as first inserted
    uint32_t value = 0;
  };
  // Every entry, in no particular order.
  std::vector<Entry> entries() const;

 private:
  struct Slot {
    const char* key = nullptr;  // null: empty; else text after its 32-bit length
    uint32_t tag = 0;           // high bits of the key's hash
    uint32_t value = 0;
  };
  // A key's first slot comes from the high bits of its hash, which the tag
  // keeps: the table grows without hashing its keys again.
  static std::string_view key_of(const Slot& slot);
  // The slot holding an equal path, or the empty slot where it would go.
  size_t probe(std::string_view path, uint64_t hash) const;
  const char* store(std::string_view path);
  void grow();
  // Moves the slots into a table of `size` slots, a power of two.
  void resize(size_t size);

  std::vector<Slot> slots_;  // size 0 or a power of two, at most 2^32
  unsigned shift_ = 64;      // 64 - log2(slots_.size())
  size_t size_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_used_ = 0;
  size_t block_size_ = 0;
};

}  // namespace vrn
