#include "support/per_thread.h"

#include <pthread.h>

#include <atomic>
#include <new>
#include <vector>

namespace vrn {

namespace {

struct ThreadObjects {
  struct Kept {
    void* object = nullptr;
    detail::ThreadObjectDeleter deleter = nullptr;
  };
  std::vector<Kept> by_slot;  // null objects where none was made yet
  std::vector<size_t> made;   // slots in the order their objects were made
};

// A plain pointer: no destructor for the C library to register.
thread_local ThreadObjects* objects = nullptr;

std::atomic<size_t> slots{0};

// Runs when a thread that made objects ends.
void free_objects(void* table) {
  auto* t = static_cast<ThreadObjects*>(table);
  // An object's destructor that asks for an object starts a new table,
  // which the C library frees in a later round.
  objects = nullptr;
  for (auto it = t->made.rbegin(); it != t->made.rend(); ++it) {
    const ThreadObjects::Kept& kept = t->by_slot[*it];
    kept.deleter(kept.object);
  }
  delete t;
}

// The key whose value is each thread's table, made once.
pthread_key_t table_key() {
  static const pthread_key_t key = [] {
    pthread_key_t made;
    // Fails only for want of memory or of keys, which a program that makes
    // one cannot run out of.
    if (pthread_key_create(&made, free_objects) != 0) throw std::bad_alloc();
    return made;
  }();
  return key;
}

}  // namespace

namespace detail {

size_t new_thread_slot() { return slots.fetch_add(1, std::memory_order_relaxed); }

void* thread_object(size_t slot) noexcept {
  const ThreadObjects* t = objects;
  return t != nullptr && slot < t->by_slot.size() ? t->by_slot[slot].object : nullptr;
}

void keep_thread_object(size_t slot, void* object, ThreadObjectDeleter deleter) {
  if (objects == nullptr) {
    auto table = std::make_unique<ThreadObjects>();
    if (pthread_setspecific(table_key(), table.get()) != 0) throw std::bad_alloc();
    objects = table.release();
  }
  ThreadObjects& t = *objects;
  // Everything that may fail comes before anything changes.
  if (t.made.size() == t.made.capacity()) t.made.reserve(2 * t.made.size() + 8);
  if (slot >= t.by_slot.size()) t.by_slot.resize(slot + 1);
  t.by_slot[slot] = {object, deleter};
  t.made.push_back(slot);
}

}  // namespace detail

}  // namespace vrn
