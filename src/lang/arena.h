// Per-file storage for syntax nodes and cooked strings, shared by the
// language front ends: one bump allocation per chunk, never one per node,
// freed whole with the tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "support/per_thread.h"

namespace vrn {

// Chunks freed by one tree are kept for the next tree parsed on the same
// thread: fresh memory costs a page fault per page, which would otherwise
// dominate the time to build a tree. One bounded cache per chunk size; the
// bound holds the tree of a dense file of about 1.5 MB, so that a thread
// going through large bundles does not hand their trees back to the system
// and fault them in again for each file. A chunk of 2^shift words has
// kPadWords more at its end.
//
// A kept chunk holds the link to the next one of its size in its first
// bytes, so that giving a chunk back takes no memory: it happens while a
// tree is freed, which may be while an allocation failure unwinds.
class ChunkCache {
 public:
  static constexpr unsigned kMinShift = 8;
  static constexpr unsigned kMaxShift = 13;
  static constexpr size_t kPadWords = 3;
  using Chunk = std::unique_ptr<std::byte[]>;

  static Chunk take(unsigned shift) {
    Shelf& shelf = per_thread<Shelves>().by_size[shift - kMinShift];
    if (shelf.top == nullptr) return std::make_unique_for_overwrite<std::byte[]>(chunk_bytes(shift));
    Chunk chunk(shelf.top);
    std::memcpy(&shelf.top, chunk.get(), sizeof(shelf.top));
    --shelf.count;
    return chunk;
  }
  static void give(unsigned shift, Chunk chunk) noexcept {
    // A thread that never took a chunk keeps none: it frees the chunk.
    Shelves* shelves = per_thread_if_made<Shelves>();
    if (shelves == nullptr) return;
    Shelf& shelf = shelves->by_size[shift - kMinShift];
    if (shelf.count >= kMaxCachedBytes / chunk_bytes(shift)) return;
    std::memcpy(chunk.get(), &shelf.top, sizeof(shelf.top));
    shelf.top = chunk.release();
    ++shelf.count;
  }
  static constexpr size_t chunk_bytes(unsigned shift) { return ((size_t{1} << shift) + kPadWords) * 4; }

 private:
  static constexpr size_t kMaxCachedBytes = size_t{16} << 20;  // per size, per thread
  struct Shelf {
    std::byte* top = nullptr;  // the last chunk kept, or null
    size_t count = 0;
  };
  struct Shelves {
    Shelf by_size[kMaxShift - kMinShift + 1];
    Shelves() = default;
    Shelves(const Shelves&) = delete;
    Shelves& operator=(const Shelves&) = delete;
    ~Shelves() {
      for (Shelf& shelf : by_size) {
        while (shelf.top != nullptr) {
          Chunk chunk(shelf.top);
          std::memcpy(&shelf.top, chunk.get(), sizeof(shelf.top));
        }
      }
    }
  };
};

// Records of 4 to kMaxWords 32-bit words in chunks of one size, each named by
// the index of its first word: indices stay valid, growth never copies, and
// truncation (parser backtracking) keeps the chunks for reuse. A record never
// straddles two chunks. Reading kMaxWords words at any record is safe (chunks
// are padded), so a short record can be read through the type of the longest;
// its missing words then hold whatever follows. The chunk size is chosen up
// front from the expected word count, so a small file does not pay for a
// large chunk.
//
// Indices are 32-bit: the array holds at most `max_words` words (the index
// space by default). A push that would pass them stores nothing and
// returns 0, and full() is true from then on, so the owner can give up
// before any index wraps around.
template <size_t kMaxWords>
class RecordArray {
 public:
  static_assert(kMaxWords <= 4 + ChunkCache::kPadWords);

  explicit RecordArray(size_t expected_words, uint32_t max_words = UINT32_MAX) : max_words_(max_words) {
    shift_ = ChunkCache::kMinShift;
    while (shift_ < ChunkCache::kMaxShift && (size_t{4} << shift_) < expected_words) ++shift_;
  }
  RecordArray(RecordArray&& other) noexcept
      : chunks_(std::move(other.chunks_)),
        end_(other.end_),
        limit_(other.limit_),
        max_words_(other.max_words_),
        shift_(other.shift_),
        full_(other.full_) {
    other.chunks_.clear();
    other.end_ = other.limit_ = 0;
  }
  RecordArray& operator=(RecordArray&& other) noexcept {
    if (this == &other) return *this;
    release();
    chunks_ = std::move(other.chunks_);
    end_ = other.end_;
    limit_ = other.limit_;
    max_words_ = other.max_words_;
    shift_ = other.shift_;
    full_ = other.full_;
    other.chunks_.clear();
    other.end_ = other.limit_ = 0;
    return *this;
  }
  ~RecordArray() { release(); }

  // The index the next record would get.
  uint32_t end() const { return end_; }
  // A push found no room left within max_words (sticky).
  bool full() const { return full_; }
  std::byte* operator[](uint32_t i) { return chunks_[i >> shift_].get() + (i & mask()) * 4; }
  const std::byte* operator[](uint32_t i) const { return chunks_[i >> shift_].get() + (i & mask()) * 4; }

  // Appends kMaxWords words from `record` and keeps the first `words` of them.
  // Returns its index, or 0 (storing nothing) when the array is full.
  uint32_t push(const void* record, uint32_t words) {
    if (end_ + words > limit_) [[unlikely]] {
      if (!open_chunk()) return 0;
    }
    uint32_t i = end_;
    std::memcpy((*this)[i], record, kMaxWords * 4);
    end_ += words;
    return i;
  }
  void truncate(uint32_t end) {
    end_ = end;
    limit_ = std::min(((end >> shift_) + 1) << shift_, static_cast<uint32_t>(chunks_.size() << shift_));
  }
  size_t bytes() const {
    return chunks_.size() * ChunkCache::chunk_bytes(shift_) + chunks_.capacity() * sizeof(ChunkCache::Chunk);
  }

 private:
  uint32_t mask() const { return (1u << shift_) - 1; }
  // Moves to the start of the next chunk; the rest of this one stays unused.
  // False, and full, when that chunk would end past max_words.
  bool open_chunk() {
    if (uint64_t{limit_} + (uint64_t{1} << shift_) > max_words_) {
      full_ = true;
      return false;
    }
    end_ = limit_;
    if ((end_ >> shift_) >= chunks_.size()) chunks_.push_back(ChunkCache::take(shift_));
    limit_ = end_ + (1u << shift_);
    return true;
  }
  void release() {
    for (auto& chunk : chunks_)
      if (chunk) ChunkCache::give(shift_, std::move(chunk));
    chunks_.clear();
    end_ = limit_ = 0;
  }

  std::vector<ChunkCache::Chunk> chunks_;
  uint32_t end_ = 0;
  uint32_t limit_ = 0;  // the end of the chunk end_ is in
  uint32_t max_words_ = UINT32_MAX;
  unsigned shift_ = ChunkCache::kMaxShift;
  bool full_ = false;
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

}  // namespace vrn
