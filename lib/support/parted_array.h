// Items left in the arrays they were made in, one array per part, read as
// one list: joining millions of items from thousands of arrays moves none
// of them, where copying them into one array would take fresh memory for
// all of them at once, just as the old arrays are given up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace vrn {

// Position i is found through a table of one pointer per item when
// `kIndexed`, so that random reads cost one load more than in one array;
// without the table (for lists read part by part) it is a binary search
// over the parts.
template <typename T, bool kIndexed = true>
class PartedArray {
 public:
  PartedArray() = default;
  PartedArray(PartedArray&& other) noexcept { *this = std::move(other); }
  PartedArray& operator=(PartedArray&& other) noexcept {
    if (this == &other) return *this;
    parts_ = std::move(other.parts_);
    starts_ = std::move(other.starts_);
    table_ = std::move(other.table_);
    table_size_ = std::exchange(other.table_size_, 0);
    other.parts_.clear();
    other.starts_.clear();
    return *this;
  }
  // Not copied: the table points into the parts.
  PartedArray(const PartedArray&) = delete;
  PartedArray& operator=(const PartedArray&) = delete;

  // Makes room in the part list and the table for what is about to be added.
  void reserve(size_t parts, size_t items) {
    parts_.reserve(parts);
    starts_.reserve(parts + 1);
    if constexpr (kIndexed) grow_table(items);
  }
  // Appends a part; its items stay where they are.
  void add_part(std::vector<T> part) {
    if (starts_.empty()) starts_.push_back(0);
    if constexpr (kIndexed) {
      if (size() + part.size() > table_size_) grow_table(std::max(size() + part.size(), table_size_ * 2));
      T** at = table_.get() + size();
      for (T& item : part) *at++ = &item;
    }
    starts_.push_back(starts_.back() + part.size());
    parts_.push_back(std::move(part));
  }
  // Appends the parts, with their items' entries in the table left to
  // write: index_parts() then writes those of ranges of the parts, side by
  // side, and the array may be read once every range has been. For
  // millions of items the table is the costly part of joining: its memory
  // is first written there, in parts, not cleared here on one thread.
  void add_parts_unindexed(std::span<std::vector<T>*> parts) {
    if constexpr (kIndexed) {
      size_t items = size();
      for (const std::vector<T>* part : parts) items += part->size();
      grow_table(items);
    }
    if (starts_.empty()) starts_.push_back(0);
    for (std::vector<T>* part : parts) {
      starts_.push_back(starts_.back() + part->size());
      parts_.push_back(std::move(*part));
    }
  }
  // Writes the table entries of parts [first, last): parts added by the
  // last add_parts_unindexed, numbered from the array's first part.
  void index_parts(size_t first, size_t last) {
    if constexpr (kIndexed) {
      for (size_t p = first; p < last; ++p) {
        T** at = table_.get() + starts_[p];
        for (T& item : parts_[p]) *at++ = &item;
      }
    }
  }
  // Appends one item as a part of its own.
  void push_back(T item) {
    std::vector<T> part;
    part.push_back(std::move(item));
    add_part(std::move(part));
  }

  size_t size() const { return starts_.empty() ? 0 : starts_.back(); }
  bool empty() const { return size() == 0; }
  T& operator[](size_t i) { return *locate(i); }
  const T& operator[](size_t i) const { return *locate(i); }
  T& back() { return parts_.back().back(); }

  size_t part_count() const { return parts_.size(); }
  std::span<T> part(size_t p) { return parts_[p]; }
  std::span<const T> part(size_t p) const { return parts_[p]; }
  // The position of the first item of part `p`.
  size_t part_start(size_t p) const { return starts_[p]; }

  // Every item in order, part after part.
  template <typename Item, typename Parts>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Item*;
    using reference = Item&;

    Iterator() = default;
    Iterator(Parts* parts, size_t part) : parts_(parts), part_(part) { skip_empty(); }
    Item& operator*() const { return (*parts_)[part_][item_]; }
    Item* operator->() const { return &**this; }
    Iterator& operator++() {
      if (++item_ == (*parts_)[part_].size()) {
        item_ = 0;
        ++part_;
        skip_empty();
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.part_ == b.part_ && a.item_ == b.item_; }

   private:
    void skip_empty() {
      while (part_ < parts_->size() && (*parts_)[part_].empty()) ++part_;
    }
    Parts* parts_ = nullptr;
    size_t part_ = 0;
    size_t item_ = 0;
  };
  using iterator = Iterator<T, std::vector<std::vector<T>>>;
  using const_iterator = Iterator<const T, const std::vector<std::vector<T>>>;
  iterator begin() { return iterator(&parts_, 0); }
  iterator end() { return iterator(&parts_, parts_.size()); }
  const_iterator begin() const { return const_iterator(&parts_, 0); }
  const_iterator end() const { return const_iterator(&parts_, parts_.size()); }

 private:
  T* locate(size_t i) const {
    if constexpr (kIndexed) {
      return table_[i];
    } else {
      // The last part starting at or before i that is not empty holds it.
      const size_t p = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end() - 1, i) - starts_.begin()) - 1;
      return const_cast<T*>(parts_[p].data()) + (i - starts_[p]);
    }
  }

  // Room for `items` entries in the table, keeping those written.
  void grow_table(size_t items) {
    if (items <= table_size_) return;
    auto grown = std::make_unique_for_overwrite<T*[]>(items);
    std::copy(table_.get(), table_.get() + size(), grown.get());
    table_ = std::move(grown);
    table_size_ = items;
  }

  std::vector<std::vector<T>> parts_;
  std::vector<size_t> starts_;  // per part, then the size
  // Per item, when indexed: entries below size() are written.
  std::unique_ptr<T*[]> table_;
  size_t table_size_ = 0;
};

}  // namespace vrn
