// Splitting one large job into parts on the worker pool, with the same
// result when there is no pool: callers pass a null pool to run serially.
#pragma once

#include <algorithm>
#include <cstddef>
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

// Sorts `items` stably by `less`, to the order std::stable_sort gives, in
// parts on the pool: runs are sorted side by side, then merged pairwise,
// each round's merges side by side. Without a pool, or for few items, one
// std::stable_sort on this thread.
template <typename T, typename Less>
void stable_sort_parts(WorkerPool* pool, std::vector<T>* items, Less less) {
  constexpr size_t kMinRun = size_t{1} << 14;
  const size_t count = items->size();
  const size_t run = pool == nullptr ? count : std::max(kMinRun, (count + pool->threads() - 1) / pool->threads());
  if (run >= count) {
    std::stable_sort(items->begin(), items->end(), less);
    return;
  }
  for_each_part(pool, count, run, [&](size_t, size_t begin, size_t end) {
    std::stable_sort(items->begin() + begin, items->begin() + end, less);
  });
  // A merge takes from the left run first among equals, so the order
  // stays stable.
  std::vector<T> other(count);
  std::vector<T>* from = items;
  std::vector<T>* to = &other;
  for (size_t width = run; width < count; width *= 2) {
    for_each_part(pool, count, 2 * width, [&](size_t, size_t begin, size_t end) {
      const size_t middle = std::min(begin + width, end);
      std::merge(from->begin() + begin, from->begin() + middle, from->begin() + middle, from->begin() + end,
                 to->begin() + begin, less);
    });
    std::swap(from, to);
  }
  if (from != items) items->swap(*from);
}

// Backs the room reserved in `v` with memory, in parts on the pool: fresh
// pages are dear to touch the first time, and taken on several threads at
// once they cost a fraction.
template <typename T>
void back_reserved(std::vector<T>* v, WorkerPool* pool) {
  constexpr size_t kBytesPerPart = size_t{4} << 20;
  const char* base = reinterpret_cast<const char*>(v->data());
  for_each_part(pool, v->capacity() * sizeof(T), kBytesPerPart,
                [&](size_t, size_t begin, size_t end) { populate_pages(base + begin, end - begin); });
}

// Reserves room for `count` elements of an array about to be filled, hinted
// for huge pages and backed with memory on the pool.
template <typename T>
void reserve_backed(std::vector<T>* v, size_t count, WorkerPool* pool) {
  v->reserve(count);
  advise_huge_pages(v->data(), v->capacity() * sizeof(T));
  back_reserved(v, pool);
}

}  // namespace vrn
