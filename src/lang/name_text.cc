#include "lang/name_text.h"

#include <algorithm>
#include <cstring>

namespace vrn {

namespace {

// Most files need a few dozen bytes of such names, if any: blocks start
// small and double, up to a size past which a block costs little per name.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 4096;

}  // namespace

NameText& NameText::operator=(NameText&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  cur_ = other.cur_;
  left_ = other.left_;
  other.blocks_.clear();
  other.cur_ = nullptr;
  other.left_ = 0;
  return *this;
}

NameText& NameText::operator=(const NameText& other) {
  if (this == &other) return *this;
  blocks_ = other.blocks_;
  // The room left in the last block stays the other's.
  cur_ = nullptr;
  left_ = 0;
  return *this;
}

void NameText::open_block(size_t size) {
  blocks_.push_back({std::make_shared_for_overwrite<char[]>(size), size});
  cur_ = blocks_.back().data.get();
  left_ = size;
}

void NameText::grow_for(size_t bytes) {
  const size_t grown = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
  open_block(std::max(bytes, grown));
}

void NameText::reserve(size_t bytes) {
  if (bytes > left_) open_block(bytes);
}

bool NameText::holds(const char* p) const {
  return std::any_of(blocks_.begin(), blocks_.end(), [&](const Block& b) {
    return std::less_equal<const char*>()(b.data.get(), p) && std::less<const char*>()(p, b.data.get() + b.size);
  });
}

void NameText::adopt(NameText&& other) {
  if (other.blocks_.empty()) return;
  if (blocks_.empty()) {
    *this = std::move(other);
    return;
  }
  // The current block stays the last one, so copies go on filling it.
  Block last = std::move(blocks_.back());
  blocks_.pop_back();
  for (Block& b : other.blocks_) blocks_.push_back(std::move(b));
  blocks_.push_back(std::move(last));
  other.blocks_.clear();
  other.cur_ = nullptr;
  other.left_ = 0;
}

size_t NameText::bytes() const {
  size_t n = blocks_.capacity() * sizeof(Block);
  for (const Block& b : blocks_) n += b.size;
  return n;
}

}  // namespace vrn
