// A hint for the few very large arrays that a run fills once.
#pragma once

#include <cstddef>
#include <vector>

namespace vrn {

// Asks the system to back the pages inside [data, data + bytes) with huge
// pages where it can, so that writing them for the first time takes one page
// fault per huge page instead of one per page: on some machines those faults
// cost more than filling the memory. Call it before the memory is first
// written. A hint only: nothing changes where it is not supported.
void advise_huge_pages(const void* data, size_t bytes);

// Backs the pages that [data, data + bytes) touches with memory now, in one
// call, instead of one page fault at a time as they are first written:
// where faults are dear this costs a fraction of them, and calls on
// separate parts of a block may run on separate threads. The bytes are left
// as they are. For memory about to be written whole; nothing happens where
// it is not supported.
void populate_pages(const void* data, size_t bytes);

// Sets the allocator's heaps up for the run. With no limit on the
// process's address space, they grow in steps of many megabytes. Left
// alone, the heap of each thread grows by what one request lacks, a page
// or a few, each step a system call that changes the process's memory map;
// a run on 25,000 files made 30,000 of them. Only address space is taken
// in advance: pages are backed as they are written. Under a limit
// (ulimit -v) that address space counts, and so do the 64 MiB that each
// further heap reserves (twice that while it is made): the steps and the
// heaps are then sized to a small share of the limit, so that a run that
// fits in the limit runs in it. Call it once, before any thread starts;
// nothing happens where the allocator has no such settings.
void set_up_heaps();

// Where the system gives huge pages only to memory that asks for them, and
// the allocator can be told to ask only when the program starts, starts the
// program again (same arguments) with that setting on. Whole runs spend a
// third of their time on page faults and missed address translations
// without it. Returns only where nothing was done: already on, set either
// way by the user (GLIBC_TUNABLES naming glibc.malloc.hugetlb), not
// supported, or the restart failed. Call it before any thread starts and
// before anything is read or written that a second start would repeat.
void restart_with_huge_page_heap(char** argv);

// Reserves room for `count` elements and, unless that is small, backs it
// with memory at once: for arrays about to be filled up to `count`.
template <typename T>
void reserve_populated(std::vector<T>* v, size_t count) {
  v->reserve(count);
  // Below this a few faults cost about what the call does.
  constexpr size_t kWorthIt = size_t{64} << 10;
  if (count * sizeof(T) >= kWorthIt) populate_pages(v->data(), count * sizeof(T));
}

// reserve_populated, then `count` elements: for arrays about to be written
// in place.
template <typename T>
void resize_populated(std::vector<T>* v, size_t count) {
  reserve_populated(v, count);
  v->resize(count);
}

}  // namespace vrn
