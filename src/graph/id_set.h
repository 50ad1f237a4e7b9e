// A set of dense 32-bit ids (file ids, symbol ids) kept as a bitmap.
//
// The graph's reach sets hold up to every symbol of a project: as a bitmap
// a million ids take 128 KB and a membership test is one bit, where a node
// per id would take tens of megabytes. The interface is the part of
// std::unordered_set that readers use (insert, count, contains, size,
// iteration), so code written against either reads the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace vrn {

class IdSet {
 public:
  using value_type = uint32_t;

  // Iterates the ids in ascending order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const uint32_t*;
    using reference = uint32_t;

    const_iterator() = default;
    uint32_t operator*() const { return static_cast<uint32_t>(pos_); }
    const_iterator& operator++() {
      pos_ = set_->next_from(pos_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.pos_ == b.pos_; }

   private:
    friend class IdSet;
    const_iterator(const IdSet* set, size_t pos) : set_(set), pos_(pos) {}
    const IdSet* set_ = nullptr;
    size_t pos_ = 0;  // an id, or the bitmap's bit count at the end
  };
  using iterator = const_iterator;

  IdSet() = default;
  IdSet(std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) insert(id);
  }
  IdSet& operator=(std::initializer_list<uint32_t> ids) {
    clear();
    for (uint32_t id : ids) insert(id);
    return *this;
  }

  // Sizes the bitmap for ids below `limit`, so inserting them never grows it.
  void reserve(size_t limit) {
    if (words_.size() * 64 < limit) words_.resize((limit + 63) / 64, 0);
  }
  std::pair<const_iterator, bool> insert(uint32_t id) {
    reserve(size_t{id} + 1);
    uint64_t& word = words_[id / 64];
    const uint64_t bit = uint64_t{1} << (id % 64);
    const bool added = (word & bit) == 0;
    word |= bit;
    size_ += added;
    return {const_iterator(this, id), added};
  }
  bool contains(uint32_t id) const {
    return id / 64 < words_.size() && (words_[id / 64] >> (id % 64) & 1) != 0;
  }
  size_t count(uint32_t id) const { return contains(id) ? 1 : 0; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    words_.clear();
    size_ = 0;
  }

  const_iterator begin() const { return const_iterator(this, next_from(0)); }
  const_iterator end() const { return const_iterator(this, words_.size() * 64); }

  friend bool operator==(const IdSet& a, const IdSet& b);

 private:
  // The first id at or after `pos`, or the end position.
  size_t next_from(size_t pos) const;

  std::vector<uint64_t> words_;
  size_t size_ = 0;
};

}  // namespace vrn
