// Sets and lists keyed by (file id, name), as the module graph indexes
// imported names.
//
// A graph holds hundreds of thousands of such keys. Kept in flat tables
// (one slot array, one array of keys, the names in one text), filling them
// allocates a few arrays instead of a node, a string and a list per key.
// The interfaces are the parts of std::unordered_set and std::unordered_map
// that readers use.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrn {

// (file id, name): a name imported from a file.
struct FileName {
  uint32_t file = 0;
  std::string name;
  friend bool operator==(const FileName&, const FileName&) = default;
};
// The same key borrowed, for lookups that should not copy the name.
struct FileNameView {
  uint32_t file = 0;
  std::string_view name;
  FileNameView() = default;
  FileNameView(uint32_t f, std::string_view n) : file(f), name(n) {}
  // Implicit, so an owned key can be looked up as it is.
  FileNameView(const FileName& k) : file(k.file), name(k.name) {}
  friend bool operator==(const FileNameView&, const FileNameView&) = default;
};

// Distinct keys numbered 0, 1, 2... in the order they were first added.
class FileNameKeys {
 public:
  // The number of the key, added with the next number when absent; the
  // bool tells whether it was added.
  std::pair<uint32_t, bool> intern(FileNameView key) { return intern(key, hash(key)); }
  // The same with the key's hash(), computed ahead.
  std::pair<uint32_t, bool> intern(FileNameView key, uint64_t hash);
  static uint64_t hash(FileNameView key);
  // Starts loading the first slot of a key of this hash into the cache, for
  // an intern() a little later: interning many keys, the lookups would
  // otherwise wait for memory one after another.
  void prefetch(uint64_t hash) const;
  std::optional<uint32_t> find(FileNameView key) const { return find(key, hash(key)); }
  std::optional<uint32_t> find(FileNameView key, uint64_t hash) const;
  FileNameView key(uint32_t number) const;
  size_t size() const { return entries_.size(); }
  void clear();
  // Makes room for `keys` keys in all, so adding that many never rehashes.
  void reserve(size_t keys);

 private:
  struct Entry {
    uint32_t file;
    uint32_t length;
    size_t offset;  // into names_
  };
  struct Slot {
    uint32_t number = kEmpty;
    uint32_t tag = 0;  // high bits of the key's hash
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;

  // The slot holding an equal key, or the empty slot where it would go.
  size_t probe(FileNameView key, uint64_t hash) const;
  void grow();
  void rehash(size_t slots);

  // A key's first slot comes from the high bits of its hash, which the tag
  // keeps: the table grows without hashing its keys again.
  std::vector<Slot> slots_;  // size 0 or a power of two up to 2^32, at most half full
  unsigned shift_ = 64;      // 64 - log2(slots_.size())
  std::vector<Entry> entries_;
  std::string names_;
};

class FileNameSet {
 public:
  FileNameSet() = default;
  FileNameSet(std::initializer_list<FileName> keys) { *this = keys; }
  FileNameSet& operator=(std::initializer_list<FileName> keys);

  // True when the key was not there yet.
  bool insert(FileNameView key) { return keys_.intern(key).second; }
  // The same with the key's FileNameKeys::hash(), after prefetch(hash) a
  // few inserts earlier.
  bool insert(FileNameView key, uint64_t hash) { return keys_.intern(key, hash).second; }
  void prefetch(uint64_t hash) const { keys_.prefetch(hash); }
  bool contains(FileNameView key) const { return keys_.find(key).has_value(); }
  bool contains(FileNameView key, uint64_t hash) const { return keys_.find(key, hash).has_value(); }
  size_t count(FileNameView key) const { return contains(key) ? 1 : 0; }
  size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.size() == 0; }
  void clear() { keys_.clear(); }
  void reserve(size_t keys) { keys_.reserve(keys); }

  friend bool operator==(const FileNameSet& a, const FileNameSet& b);

 private:
  FileNameKeys keys_;
};

// A list of values per key, each in the order appended. Lists are read
// once sealed: seal() after the last append.
class FileNameLists {
 public:
  void append(FileNameView key, uint32_t value) { append(key, FileNameKeys::hash(key), value); }
  // The same with the key's FileNameKeys::hash(), after prefetch(hash) a
  // few appends earlier.
  void append(FileNameView key, uint64_t hash, uint32_t value);
  void prefetch(uint64_t hash) const { keys_.prefetch(hash); }
  void seal();
  // The key's list; empty for a key never appended to.
  std::span<const uint32_t> find(FileNameView key) const { return find(key, FileNameKeys::hash(key)); }
  std::span<const uint32_t> find(FileNameView key, uint64_t hash) const;
  // The number of keys.
  size_t size() const { return keys_.size(); }
  // Key `number` (below size(), in the order keys were first appended) and
  // its list.
  FileNameView key(uint32_t number) const { return keys_.key(number); }
  std::span<const uint32_t> list(uint32_t number) const;

 private:
  FileNameKeys keys_;
  std::vector<std::pair<uint32_t, uint32_t>> appended_;  // (key number, value), since the last seal
  std::vector<uint32_t> start_;  // per key number, into items_; one more entry at the end
  std::vector<uint32_t> items_;
  bool sealed_ = true;  // nothing appended since the last seal()
};

// The same sets and lists split by key hash into shards, each filled on a
// thread of its own: a graph's hundreds of thousands of keys go in side by
// side. A key lies in shard file_name_shard(FileNameKeys::hash(key)).
inline constexpr size_t kFileNameShards = 16;
inline size_t file_name_shard(uint64_t hash) { return static_cast<size_t>(hash % kFileNameShards); }

class ShardedFileNameSet {
 public:
  ShardedFileNameSet() = default;
  ShardedFileNameSet(std::initializer_list<FileName> keys) { *this = keys; }
  ShardedFileNameSet& operator=(std::initializer_list<FileName> keys);

  FileNameSet& shard(size_t s) { return shards_[s]; }
  const FileNameSet& shard(size_t s) const { return shards_[s]; }
  bool insert(FileNameView key) {
    const uint64_t hash = FileNameKeys::hash(key);
    return shards_[file_name_shard(hash)].insert(key, hash);
  }
  bool contains(FileNameView key) const {
    const uint64_t hash = FileNameKeys::hash(key);
    return shards_[file_name_shard(hash)].contains(key, hash);
  }
  size_t count(FileNameView key) const { return contains(key) ? 1 : 0; }
  size_t size() const;

 private:
  std::array<FileNameSet, kFileNameShards> shards_;
};

class ShardedFileNameLists {
 public:
  FileNameLists& shard(size_t s) { return shards_[s]; }
  const FileNameLists& shard(size_t s) const { return shards_[s]; }
  // The key's list; empty for a key never appended to. Every shard must be
  // sealed.
  std::span<const uint32_t> find(FileNameView key) const {
    const uint64_t hash = FileNameKeys::hash(key);
    return shards_[file_name_shard(hash)].find(key, hash);
  }
  // The number of keys.
  size_t size() const;

 private:
  std::array<FileNameLists, kFileNameShards> shards_;
};

}  // namespace vrn
