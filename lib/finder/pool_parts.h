// Splitting one large job into parts on the worker pool, with the same
// result when there is no pool: callers pass a null pool to run serially.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "finder/worker_pool.h"
#include "support/memory.h"

namespace vrn {

// The number of parts for_each_part makes of `count` items.
inline size_t part_count(WorkerPool* pool, size_t count, size_t per_part) {
  return pool == nullptr || count <= per_part ? 1 : (count + per_part - 1) / per_part;
}

// Runs fn(part, begin, end) over [0, count) in parts of `per_part` on the
// pool, or as part 0 in one call on this thread without a pool.
template <typename Fn>
void for_each_part(WorkerPool* pool, size_t count, size_t per_part, const Fn& fn) {
  if (part_count(pool, count, per_part) == 1) {
    fn(size_t{0}, size_t{0}, count);
    return;
  }
  pool->for_each_index((count + per_part - 1) / per_part,
                       [&](size_t p) { fn(p, p * per_part, std::min(count, (p + 1) * per_part)); });
}

// Reserves room for `count` elements of an array about to be filled, hinted
// for huge pages and backed with memory on the pool (on this thread
// without one).
template <typename T>
void reserve_backed(std::vector<T>* v, size_t count, WorkerPool* pool) {
  v->reserve(count);
  if (pool != nullptr) {
    pool->back_pages(v->data(), v->capacity() * sizeof(T));
  } else {
    advise_huge_pages(v->data(), v->capacity() * sizeof(T));
    populate_pages(v->data(), v->capacity() * sizeof(T));
  }
}

// Makes `v` hold `count` default values, its memory backed first as
// reserve_backed does: only the values are written on this thread.
template <typename T>
void resize_backed(std::vector<T>* v, size_t count, WorkerPool* pool) {
  reserve_backed(v, count, pool);
  v->resize(count);
}

// The split of a stable merge of sorted `a` and `b` (std::merge's order,
// `a` first among equals) after `d` items: the number taken from `a`, the
// rest coming from `b`.
template <typename It, typename Less>
size_t merge_split(It a, size_t a_count, It b, size_t b_count, size_t d, Less& less) {
  // Too few from `a` while a[i] would still come before b[d - i - 1].
  size_t lo = d > b_count ? d - b_count : 0;
  size_t hi = std::min(d, a_count);
  while (lo < hi) {
    const size_t i = lo + (hi - lo) / 2;
    if (!less(b[d - i - 1], a[i])) {
      lo = i + 1;
    } else {
      hi = i;
    }
  }
  return lo;
}

// Sorts `items` stably by `less`, to the order std::stable_sort gives, in
// parts on the pool: runs are sorted side by side, then merged pairwise
// round by round. Each merge is cut into pieces of its output, every piece
// merging its own ranges of the two runs, so that a round's merges run on
// every thread even when there is one. Without a pool, or for few items,
// one std::stable_sort on this thread.
template <typename T, typename Less>
void stable_sort_parts(WorkerPool* pool, std::vector<T>* items, Less less) {
  constexpr size_t kMinRun = size_t{1} << 12;
  const size_t count = items->size();
  const size_t run = pool == nullptr ? count : std::max(kMinRun, (count + pool->threads() - 1) / pool->threads());
  if (run >= count) {
    std::stable_sort(items->begin(), items->end(), less);
    return;
  }
  for_each_part(pool, count, run, [&](size_t, size_t begin, size_t end) {
    std::stable_sort(items->begin() + begin, items->begin() + end, less);
  });
  std::vector<T> other;
  resize_backed(&other, count, pool);
  std::vector<T>* from = items;
  std::vector<T>* to = &other;
  // About two pieces a thread in a round, so that every round, the last
  // with its one merge too, keeps every thread busy.
  const size_t piece = std::max(kMinRun, (count + 2 * pool->threads() - 1) / (2 * pool->threads()));
  struct Piece {
    size_t begin, middle, end;  // the two runs
    size_t first, last;         // the piece's output, from `begin`
  };
  std::vector<Piece> pieces;
  for (size_t width = run; width < count; width *= 2) {
    pieces.clear();
    for (size_t begin = 0; begin < count; begin += 2 * width) {
      const size_t end = std::min(begin + 2 * width, count);
      const size_t middle = std::min(begin + width, end);
      for (size_t first = 0; first < end - begin; first += piece) {
        pieces.push_back({begin, middle, end, first, std::min(first + piece, end - begin)});
      }
    }
    pool->for_each_index(pieces.size(), [&](size_t k) {
      const Piece& p = pieces[k];
      auto a = from->begin() + p.begin;
      auto b = from->begin() + p.middle;
      const size_t a_count = p.middle - p.begin, b_count = p.end - p.middle;
      const size_t a_first = merge_split(a, a_count, b, b_count, p.first, less);
      const size_t a_last = merge_split(a, a_count, b, b_count, p.last, less);
      std::merge(std::make_move_iterator(a + a_first), std::make_move_iterator(a + a_last),
                 std::make_move_iterator(b + (p.first - a_first)), std::make_move_iterator(b + (p.last - a_last)),
                 to->begin() + p.begin + p.first, less);
    });
    std::swap(from, to);
  }
  if (from != items) items->swap(*from);
}

// A copy of `hashes` in ascending order, sorted in parts on the pool (on
// this thread without one). The values must spread evenly over their range,
// as hashes do: they are dealt by their top byte into buckets of a few
// thousand, each then sorted on its own in cache, which takes half the time
// of one stable_sort_parts on a million.
inline std::vector<uint64_t> sorted_hashes(WorkerPool* pool, const std::vector<uint64_t>& hashes) {
  constexpr size_t kPerPart = size_t{1} << 14;
  constexpr size_t kBuckets = 256;
  constexpr int kShift = 56;
  using Counts = std::array<size_t, kBuckets>;
  const size_t count = hashes.size();
  std::vector<Counts> next(part_count(pool, count, kPerPart));
  for_each_part(pool, count, kPerPart, [&](size_t p, size_t begin, size_t end) {
    Counts n{};
    for (size_t i = begin; i < end; ++i) ++n[hashes[i] >> kShift];
    next[p] = n;
  });
  // Each part's first place in each bucket, the buckets one after another.
  std::array<size_t, kBuckets + 1> bucket_begin{};
  size_t total = 0;
  for (size_t b = 0; b < kBuckets; ++b) {
    bucket_begin[b] = total;
    for (Counts& n : next) total += std::exchange(n[b], total);
  }
  bucket_begin[kBuckets] = total;
  std::vector<uint64_t> sorted;
  resize_backed(&sorted, count, pool);
  for_each_part(pool, count, kPerPart, [&](size_t p, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) sorted[next[p][hashes[i] >> kShift]++] = hashes[i];
  });
  auto sort_bucket = [&](size_t b) {
    std::sort(sorted.begin() + static_cast<ptrdiff_t>(bucket_begin[b]),
              sorted.begin() + static_cast<ptrdiff_t>(bucket_begin[b + 1]));
  };
  if (pool == nullptr) {
    for (size_t b = 0; b < kBuckets; ++b) sort_bucket(b);
  } else {
    pool->for_each_index(kBuckets, sort_bucket);
  }
  return sorted;
}

}  // namespace vrn
