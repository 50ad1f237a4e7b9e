#include "graph/path_filter.h"

#include <bit>

#include "graph/path_table.h"
#include "support/fatal.h"

namespace vrn {

namespace {

constexpr uint32_t kMarkMask = (uint32_t{1} << PathFilter::kMarkBits) - 1;

}  // namespace

// The high bits, as the home slot is: the table grows without the hashes.
// The bits below the home's tell paths of one home apart.
uint32_t PathFilter::fingerprint_of(uint64_t mixed_hash) {
  return static_cast<uint32_t>(mixed_hash >> 32) & ~kMarkMask;
}

void PathFilter::grow() { resize(slots_.empty() ? 64 : slots_.size() * 2); }

void PathFilter::reserve(size_t count) {
  // At most half full, as add keeps it.
  size_t size = slots_.empty() ? 64 : slots_.size();
  while (size < count * 2) size *= 2;
  if (size != slots_.size()) resize(size);
}

void PathFilter::resize(size_t size) {
  std::vector<uint32_t> old = std::move(slots_);
  // Homes come from the bits above the marks.
  if (size > (size_t{1} << (32 - kMarkBits))) fatal("too many paths for the path filter");
  slots_.assign(size, 0);
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  // Slots are distinct: each goes to the first free slot from its home.
  const size_t mask = size - 1;
  for (uint32_t slot : old) {
    if (slot == 0) continue;
    size_t i = home_of(uint64_t{slot} << 32);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void PathFilter::add(size_t path_hash, uint32_t marks) {
  marks &= kMarkMask;
  if (marks == 0) fatal("a path filter entry without marks");
  // At most half full, so probe runs stay short.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint64_t h = mix_path_hash(path_hash);
  const uint32_t fingerprint = fingerprint_of(h);
  const size_t mask = slots_.size() - 1;
  for (size_t i = home_of(h);; i = (i + 1) & mask) {
    uint32_t& slot = slots_[i];
    if (slot == 0) {
      slot = fingerprint | marks;
      ++size_;
      return;
    }
    if ((slot & ~kMarkMask) == fingerprint) {
      slot |= marks;
      return;
    }
  }
}

uint32_t PathFilter::marks(size_t path_hash) const {
  if (size_ == 0) return 0;
  const uint64_t h = mix_path_hash(path_hash);
  const uint32_t fingerprint = fingerprint_of(h);
  const size_t mask = slots_.size() - 1;
  for (size_t i = home_of(h);; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return 0;
    if ((slot & ~kMarkMask) == fingerprint) return slot & kMarkMask;
  }
}

}  // namespace vrn
