#include "graph/file_name_set.h"

#include <bit>
#include <functional>

#include "support/fatal.h"
#include "support/memory.h"

namespace vrn {

namespace {

uint64_t hash_of(FileNameView key) {
  uint64_t h = std::hash<std::string_view>()(key.name) ^ (uint64_t{key.file} * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

uint32_t tag_of(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

}  // namespace

FileNameView FileNameKeys::key(uint32_t number) const {
  const Entry& e = entries_[number];
  return {e.file, std::string_view(names_).substr(e.offset, e.length)};
}

size_t FileNameKeys::probe(FileNameView key, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = tag_of(hash);
  for (size_t i = static_cast<size_t>(hash >> shift_);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.number == kEmpty) return i;
    if (slot.tag == tag && this->key(slot.number) == key) return i;
  }
}

void FileNameKeys::grow() { rehash(slots_.empty() ? 16 : slots_.size() * 2); }

void FileNameKeys::reserve(size_t keys) {
  size_t size = slots_.empty() ? 16 : slots_.size();
  while (size < keys * 2) size *= 2;
  if (size > slots_.size()) rehash(size);
  entries_.reserve(keys);
}

void FileNameKeys::rehash(size_t size) {
  if (size > (size_t{1} << 32)) fatal("too many imported names");
  std::vector<Slot> slots;
  reserve_populated(&slots, size);
  slots.assign(size, Slot{});
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  // Keys are distinct: each goes to the first free slot from its home.
  const size_t mask = size - 1;
  for (const Slot& slot : slots_) {
    if (slot.number == kEmpty) continue;
    size_t i = static_cast<size_t>((uint64_t{slot.tag} << 32) >> shift_);
    while (slots[i].number != kEmpty) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

uint64_t FileNameKeys::hash(FileNameView key) { return hash_of(key); }

void FileNameKeys::prefetch(uint64_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[static_cast<size_t>(hash >> shift_)]);
}

std::pair<uint32_t, bool> FileNameKeys::intern(FileNameView key, uint64_t hash) {
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  Slot& slot = slots_[probe(key, hash)];
  if (slot.number != kEmpty) return {slot.number, false};
  if (entries_.size() >= kEmpty || key.name.size() > UINT32_MAX) fatal("too many imported names");
  const uint32_t number = static_cast<uint32_t>(entries_.size());
  entries_.push_back({key.file, static_cast<uint32_t>(key.name.size()), names_.size()});
  names_.append(key.name);
  slot = {number, tag_of(hash)};
  return {number, true};
}

std::optional<uint32_t> FileNameKeys::find(FileNameView key, uint64_t hash) const {
  if (entries_.empty()) return std::nullopt;
  const Slot& slot = slots_[probe(key, hash)];
  if (slot.number == kEmpty) return std::nullopt;
  return slot.number;
}

void FileNameKeys::clear() {
  slots_.clear();
  entries_.clear();
  names_.clear();
}

FileNameSet& FileNameSet::operator=(std::initializer_list<FileName> keys) {
  keys_.clear();
  for (const FileName& k : keys) insert(k);
  return *this;
}

bool operator==(const FileNameSet& a, const FileNameSet& b) {
  if (a.size() != b.size()) return false;
  for (uint32_t n = 0; n < a.keys_.size(); ++n) {
    if (!b.contains(a.keys_.key(n))) return false;
  }
  return true;
}

void FileNameLists::append(FileNameView key, uint64_t hash, uint32_t value) {
  if (sealed_) {
    // Sealed lists: take them back, each in order, before adding.
    for (uint32_t n = 0; n + 1 < start_.size(); ++n) {
      for (uint32_t i = start_[n]; i < start_[n + 1]; ++i) appended_.emplace_back(n, items_[i]);
    }
    items_.clear();
    start_.clear();
    sealed_ = false;
  }
  appended_.emplace_back(keys_.intern(key, hash).first, value);
}

void FileNameLists::seal() {
  // A counting sort by key number keeps each key's values in order.
  const size_t keys = keys_.size();
  start_.assign(keys + 1, 0);
  for (const auto& [number, value] : appended_) ++start_[number + 1];
  for (size_t n = 0; n < keys; ++n) start_[n + 1] += start_[n];
  items_.resize(appended_.size());
  // start_[n] serves as key n's cursor, ending at start_[n + 1]; then every
  // entry moves up one place to be a start again.
  for (const auto& [number, value] : appended_) items_[start_[number]++] = value;
  for (size_t n = keys; n > 0; --n) start_[n] = start_[n - 1];
  start_[0] = 0;
  appended_.clear();
  appended_.shrink_to_fit();
  sealed_ = true;
}

std::span<const uint32_t> FileNameLists::find(FileNameView key, uint64_t hash) const {
  if (!sealed_) fatal("imported-name lists read before seal()");
  auto number = keys_.find(key, hash);
  if (!number) return {};
  return list(*number);
}

std::span<const uint32_t> FileNameLists::list(uint32_t number) const {
  if (!sealed_) fatal("imported-name lists read before seal()");
  return {items_.data() + start_[number], items_.data() + start_[number + 1]};
}

ShardedFileNameSet& ShardedFileNameSet::operator=(std::initializer_list<FileName> keys) {
  for (FileNameSet& s : shards_) s.clear();
  for (const FileName& k : keys) insert(k);
  return *this;
}

size_t ShardedFileNameSet::size() const {
  size_t n = 0;
  for (const FileNameSet& s : shards_) n += s.size();
  return n;
}

size_t ShardedFileNameLists::size() const {
  size_t n = 0;
  for (const FileNameLists& s : shards_) n += s.size();
  return n;
}

}  // namespace vrn
