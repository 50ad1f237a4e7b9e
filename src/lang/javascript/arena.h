// Per-file storage for syntax nodes and cooked strings: one bump allocation
// per chunk, never one per node, freed whole with the tree.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vrn::js {

// A growable array in fixed-size chunks: indices stay valid, growth never
// copies, and truncation (parser backtracking) keeps the chunks for reuse.
// Chunks freed by one tree are kept for the next tree parsed on the same
// thread: fresh memory costs a page fault per page, which would otherwise
// dominate the time to build a tree. The cache is bounded.
template <class T, uint32_t kChunk>
class ChunkCache {
 public:
  static std::unique_ptr<T[]> take() {
    auto& cache = slots();
    if (cache.empty()) return std::make_unique_for_overwrite<T[]>(kChunk);
    std::unique_ptr<T[]> chunk = std::move(cache.back());
    cache.pop_back();
    return chunk;
  }
  static void give(std::unique_ptr<T[]> chunk) {
    auto& cache = slots();
    if (cache.size() < kMaxCached) cache.push_back(std::move(chunk));
  }

 private:
  static constexpr size_t kMaxCached = 128;
  static std::vector<std::unique_ptr<T[]>>& slots() {
    thread_local std::vector<std::unique_ptr<T[]>> cache;
    return cache;
  }
};

template <class T, unsigned kShift = 10>
class ChunkedArray {
 public:
  static constexpr uint32_t kChunk = 1u << kShift;
  using Cache = ChunkCache<T, kChunk>;

  ChunkedArray() = default;
  ChunkedArray(ChunkedArray&&) = default;
  ChunkedArray& operator=(ChunkedArray&& other) {
    release();
    chunks_ = std::move(other.chunks_);
    size_ = other.size_;
    other.size_ = 0;
    return *this;
  }
  ~ChunkedArray() { release(); }

  uint32_t size() const { return size_; }
  T& operator[](uint32_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
  const T& operator[](uint32_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }

  uint32_t push(const T& value) {
    if ((size_ >> kShift) >= chunks_.size()) chunks_.push_back(Cache::take());
    uint32_t i = size_++;
    (*this)[i] = value;
    return i;
  }
  void truncate(uint32_t n) { size_ = n; }
  size_t bytes() const { return chunks_.size() * kChunk * sizeof(T); }

 private:
  void release() {
    for (auto& chunk : chunks_)
      if (chunk) Cache::give(std::move(chunk));
    chunks_.clear();
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  uint32_t size_ = 0;
};

// Bump allocator for text that is not a slice of the source (cooked strings
// and names written with escapes).
class TextArena {
 public:
  char* alloc(size_t n) {
    if (n > left_) {
      size_t size = n > kBlock ? n : kBlock;
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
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

 private:
  static constexpr size_t kBlock = 4096;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  size_t left_ = 0;
};

}  // namespace vrn::js
