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

// Reserves room for `count` elements and gives that room the hint.
template <typename T>
void reserve_huge(std::vector<T>* v, size_t count) {
  v->reserve(count);
  advise_huge_pages(v->data(), v->capacity() * sizeof(T));
}

}  // namespace vrn
