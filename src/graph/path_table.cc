/*
 * Implements PathTable. Insert and find hash the path by components, mix the hash, and probe
 * linearly from the slot its high bits pick, checking the 32-bit tag before comparing text with
 * path_equals. Each key is copied into a block behind its 32-bit length, so a slot holds only a
 * pointer and the length is read back from just before it. The table doubles before it would pass
 * half full, and resize places each slot again from its tag without hashing keys anew.
 */
#include "graph/path_table.h"

#include <bit>
#include <cstring>

#include "support/fatal.h"
#include "support/path.h"

namespace vrn {

namespace {

// Many short keys share one block; a key longer than this gets a block of exactly its own size.
constexpr size_t kBlockBytes = 64 * 1024;

// slots_ never exceeds 2^32 slots, so shift_ is at least 32 and hash >> shift_ uses only these
// bits: resize can find a key's home from the tag alone.
uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

uint64_t hash_of(std::string_view path) { return mix_path_hash(path_hash(path)); }

}  // namespace

std::string_view PathTable::key_of(const Slot& slot) {
  uint32_t length;
  // memcpy because the length before a key need not be aligned.
  std::memcpy(&length, slot.key - sizeof length, sizeof length);
  return {slot.key, length};
}

size_t PathTable::probe(std::string_view path, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = tag_of(hash);
  // The loop always ends: the table is at most half full, so an empty slot lies somewhere ahead.
  // Callers never probe a table with no slots.
  for (size_t i = static_cast<size_t>(hash >> shift_);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.key) return i;
    if (slot.tag == tag && path_equals(key_of(slot), path)) return i;
  }
}

const char* PathTable::store(std::string_view path) {
  // The length and its 4-byte prefix must together fit in 32 bits.
  if (path.size() > UINT32_MAX - sizeof(uint32_t)) fatal("path too long for the path table");
  const size_t need = sizeof(uint32_t) + path.size();
  // For example, a 100000-byte path makes a 100004-byte block that it fills, so the next key
  // starts a fresh 64 KiB block.
  if (blocks_.empty() || block_used_ + need > block_size_) {
    block_size_ = need > kBlockBytes ? need : kBlockBytes;
    blocks_.push_back(std::make_unique<char[]>(block_size_));
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  const uint32_t length = static_cast<uint32_t>(path.size());
  std::memcpy(at, &length, sizeof length);
  std::memcpy(at + sizeof length, path.data(), path.size());
  block_used_ += need;
  return at + sizeof length;
}

void PathTable::grow() { resize(slots_.empty() ? 16 : slots_.size() * 2); }

void PathTable::reserve(size_t count) {
  // At most half full, as insert keeps it.
  size_t size = slots_.empty() ? 16 : slots_.size();
  while (size < count * 2) size *= 2;
  if (size != slots_.size()) resize(size);
}

void PathTable::resize(size_t size) {
  std::vector<Slot> old = std::move(slots_);
  // Keeping at most 2^32 slots keeps shift_ at 32 or more, which the tag-based homes in the loop
  // below need.
  if (size > (size_t{1} << 32)) fatal("too many paths for the path table");
  slots_.assign(size, Slot{});
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  // Keys are distinct: each goes to the first free slot from its home.
  const size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (!slot.key) continue;
    size_t i = static_cast<size_t>((uint64_t{slot.tag} << 32) >> shift_);
    while (slots_[i].key) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool PathTable::insert(std::string_view path, uint32_t value) {
  // At most half full, so probe runs stay short.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint64_t hash = hash_of(path);
  Slot& slot = slots_[probe(path, hash)];
  // An equal path is already there: its text and value stay.
  if (slot.key) return false;
  slot.key = store(path);
  slot.tag = tag_of(hash);
  slot.value = value;
  ++size_;
  return true;
}

// path_hash must equal path_hash(path), or the probe starts from the wrong home and may add a
// second copy.
std::string_view PathTable::insert_or_assign(std::string_view path, uint32_t value, size_t path_hash) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint64_t hash = mix_path_hash(path_hash);
  Slot& slot = slots_[probe(path, hash)];
  if (!slot.key) {
    slot.key = store(path);
    slot.tag = tag_of(hash);
    ++size_;
  }
  // A path equal to a stored one keeps the stored text but takes the new value.
  slot.value = value;
  return key_of(slot);
}

std::optional<uint32_t> PathTable::find(std::string_view path) const {
  // Besides saving the hash, this guard keeps probe off a table that has no slots yet.
  if (size_ == 0) return std::nullopt;
  return find(path, path_hash(path));
}

std::optional<uint32_t> PathTable::find(std::string_view path, size_t path_hash) const {
  if (size_ == 0) return std::nullopt;
  const Slot& slot = slots_[probe(path, mix_path_hash(path_hash))];
  if (!slot.key) return std::nullopt;
  return slot.value;
}

// Entries come out in slot order, which depends on the hashes and on the table's size.
std::vector<PathTable::Entry> PathTable::entries() const {
  std::vector<Entry> out;
  out.reserve(size_);
  for (const Slot& slot : slots_) {
    if (slot.key) out.push_back({key_of(slot), slot.value});
  }
  return out;
}

}  // namespace vrn
