// Per-file storage for syntax nodes and cooked strings: one bump allocation
// per chunk, never one per node, freed whole with the tree.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vrn::js {

// Chunks freed by one tree are kept for the next tree parsed on the same
// thread: fresh memory costs a page fault per page, which would otherwise
// dominate the time to build a tree. One bounded cache per chunk size; the
// bound holds the tree of a dense file of about 1.5 MB, so that a thread
// going through large bundles does not hand their trees back to the system
// and fault them in again for each file.
template <class T>
class ChunkCache {
 public:
  static constexpr unsigned kMinShift = 6;
  static constexpr unsigned kMaxShift = 10;

  static std::unique_ptr<T[]> take(unsigned shift) {
    auto& cache = slots()[shift - kMinShift];
    if (cache.empty()) return std::make_unique_for_overwrite<T[]>(size_t{1} << shift);
    std::unique_ptr<T[]> chunk = std::move(cache.back());
    cache.pop_back();
    return chunk;
  }
  static void give(unsigned shift, std::unique_ptr<T[]> chunk) {
    auto& cache = slots()[shift - kMinShift];
    if (cache.size() < (kMaxCachedBytes >> shift) / sizeof(T)) cache.push_back(std::move(chunk));
  }

 private:
  static constexpr size_t kMaxCachedBytes = size_t{16} << 20;  // per size, per thread
  using Slots = std::vector<std::unique_ptr<T[]>>[kMaxShift - kMinShift + 1];
  static Slots& slots() {
    thread_local Slots cache;
    return cache;
  }
};

// A growable array in chunks of one size: indices stay valid, growth never
// copies, and truncation (parser backtracking) keeps the chunks for reuse.
// The chunk size is chosen up front from the expected element count, so a
// small file does not pay for a large chunk.
template <class T>
class ChunkedArray {
 public:
  using Cache = ChunkCache<T>;

  explicit ChunkedArray(size_t expected = size_t{1} << Cache::kMaxShift) {
    shift_ = Cache::kMinShift;
    while (shift_ < Cache::kMaxShift && (size_t{4} << shift_) < expected) ++shift_;
    mask_ = (1u << shift_) - 1;
  }
  ChunkedArray(ChunkedArray&& other) noexcept
      : chunks_(std::move(other.chunks_)), size_(other.size_), shift_(other.shift_), mask_(other.mask_) {
    other.chunks_.clear();
    other.size_ = 0;
  }
  ChunkedArray& operator=(ChunkedArray&& other) noexcept {
    if (this == &other) return *this;
    release();
    chunks_ = std::move(other.chunks_);
    size_ = other.size_;
    shift_ = other.shift_;
    mask_ = other.mask_;
    other.chunks_.clear();
    other.size_ = 0;
    return *this;
  }
  ~ChunkedArray() { release(); }

  uint32_t size() const { return size_; }
  T& operator[](uint32_t i) { return chunks_[i >> shift_][i & mask_]; }
  const T& operator[](uint32_t i) const { return chunks_[i >> shift_][i & mask_]; }

  uint32_t push(const T& value) {
    if ((size_ >> shift_) >= chunks_.size()) chunks_.push_back(Cache::take(shift_));
    uint32_t i = size_++;
    (*this)[i] = value;
    return i;
  }
  void truncate(uint32_t n) { size_ = n; }
  size_t bytes() const {
    return (chunks_.size() << shift_) * sizeof(T) + chunks_.capacity() * sizeof(std::unique_ptr<T[]>);
  }

 private:
  void release() {
    for (auto& chunk : chunks_)
      if (chunk) Cache::give(shift_, std::move(chunk));
    chunks_.clear();
    size_ = 0;
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  uint32_t size_ = 0;
  unsigned shift_ = Cache::kMaxShift;
  uint32_t mask_ = (1u << Cache::kMaxShift) - 1;
};

// Bump allocator for text that is not a slice of the source (cooked strings
// and names written with escapes).
class TextArena {
 public:
  char* alloc(size_t n) {
    if (n > left_) {
      size_t size = n > kBlock ? n : kBlock;
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      bytes_ += size;
      cur_ = blocks_.back().get();
      left_ = size;
    }
    char* p = cur_;
    cur_ += n;
    left_ -= n;
    return p;
  }
  std::string_view copy(std::string_view s) {
    char* p = alloc(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    return {p, s.size()};
  }
  size_t bytes() const { return bytes_ + blocks_.capacity() * sizeof(std::unique_ptr<char[]>); }

 private:
  static constexpr size_t kBlock = 4096;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  size_t left_ = 0;
  size_t bytes_ = 0;  // of all blocks
};

}  // namespace vrn::js
