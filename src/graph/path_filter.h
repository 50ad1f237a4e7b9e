// A compact set of path hashes with a few marks each, asked before the path
// tables: most lookups of module resolution miss, and a miss here reads one
// four-byte slot of a table small enough to stay in the cache, where a
// PathTable reads a slot of its large array and, on a tag match, the key's
// text.
//
// It holds hashes, not paths, so it answers "maybe": a path whose hash
// shares its slot run and fingerprint with another's may show that path's
// marks. A mark it lacks is never there. Callers use it to skip exact
// lookups, never to answer one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrn {

class PathFilter {
 public:
  // At most kMarkBits bits of marks per path.
  static constexpr unsigned kMarkBits = 2;

  // Adds `marks` to the path of this path_hash.
  void add(size_t path_hash, uint32_t marks);
  // The marks added for this path_hash, and perhaps others'.
  uint32_t marks(size_t path_hash) const;
  // Makes room for `count` paths in all, so that adding them does not grow
  // the table step by step. The answers do not depend on the table's size.
  void reserve(size_t count);

 private:
  // A slot: the fingerprint above the marks; 0 is empty (marks are never 0).
  static uint32_t fingerprint_of(uint64_t mixed_hash);
  size_t home_of(uint64_t mixed_hash) const { return static_cast<size_t>(mixed_hash >> shift_); }
  void grow();
  // Moves the slots into a table of `size` slots, a power of two.
  void resize(size_t size);

  std::vector<uint32_t> slots_;  // size 0 or a power of two
  unsigned shift_ = 64;          // 64 - log2(slots_.size())
  size_t size_ = 0;
};

}  // namespace vrn
