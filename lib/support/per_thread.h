// Objects a thread keeps for itself from one call to the next (scratch
// buffers, caches), instead of C++ `thread_local` objects with destructors.
// The C library registers such an object's destructor, in memory of its
// own, the first time a thread touches it, and ends the program when that
// memory cannot be had. Here a thread's objects hang off one table named by
// a plain pointer: the table and the objects are made by ordinary
// allocations, whose failure is an ordinary std::bad_alloc, and they are
// freed, newest first, when the thread ends. The main thread's stay until
// the process exits.
#pragma once

#include <cstddef>
#include <memory>

namespace vrn {

namespace detail {

using ThreadObjectDeleter = void (*)(void*);

// A number for a kind of object, the same on every thread.
size_t new_thread_slot();
// This thread's object in `slot`, or null before it is made.
void* thread_object(size_t slot) noexcept;
// Keeps `object` for this thread in `slot` until the thread ends, when
// `deleter` frees it. Throws std::bad_alloc, keeping nothing, when there is
// no memory for the table.
void keep_thread_object(size_t slot, void* object, ThreadObjectDeleter deleter);

template <typename T>
size_t slot_of() {
  static const size_t slot = new_thread_slot();
  return slot;
}

}  // namespace detail

// This thread's own T, value-initialised on the thread's first call. One
// object per type: each use that needs its own object needs a type of its
// own.
template <typename T>
T& per_thread() {
  const size_t slot = detail::slot_of<T>();
  if (void* object = detail::thread_object(slot)) return *static_cast<T*>(object);
  auto made = std::make_unique<T>();
  detail::keep_thread_object(slot, made.get(), [](void* p) { delete static_cast<T*>(p); });
  return *made.release();
}

// This thread's T when it has one already, else null; allocates nothing,
// so a destructor may ask.
template <typename T>
T* per_thread_if_made() noexcept {
  return static_cast<T*>(detail::thread_object(detail::slot_of<T>()));
}

}  // namespace vrn
