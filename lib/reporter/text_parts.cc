#include "reporter/text_parts.h"

#include <condition_variable>
#include <mutex>

namespace vrn {

bool write_parts_in_order(WorkerPool& pool, size_t count, const std::function<void(std::string*, size_t)>& format,
                          const TextSink& sink) {
  // Part p is formatted into slot p % window once part p - window was
  // written: four parts a thread, so that the others go on while a worker
  // that the machine set aside holds up the sink.
  const size_t window = 4 * pool.threads();
  std::vector<std::string> slots(window);
  std::vector<char> ready(window, 0);  // under mu
  std::mutex mu;
  // Per slot: a written part frees its slot for one waiting worker only.
  std::vector<std::condition_variable> slot_free(window);
  size_t written = 0;    // parts handed to the sink; under mu
  bool writing = false;  // a worker is handing parts to the sink; under mu
  bool refused = false;  // under mu
  // What a task throws stops the writing as a refusal does, so that no
  // worker waits for a part that will never be written; the pool hands
  // the exception to the caller.
  auto stop = [&] {
    std::lock_guard<std::mutex> lock(mu);
    refused = true;
    for (std::condition_variable& free : slot_free) free.notify_all();
  };
  auto write_part = [&](size_t part) {
    const size_t at = part % window;
    std::string text;
    {
      std::unique_lock<std::mutex> lock(mu);
      // The pool hands parts out in order: the one the sink waits for is
      // already with a worker that does not wait here.
      slot_free[at].wait(lock, [&] { return part < written + window || refused; });
      if (refused) return;
      text = std::move(slots[at]);
    }
    // Formatted into a string of this task's own, its buffer taken from the
    // slot's last part: the slots' string objects share cache lines, and
    // every append would write their lengths back and forth between the
    // threads.
    text.clear();
    format(&text, part);
    std::unique_lock<std::mutex> lock(mu);
    slots[at] = std::move(text);
    ready[at] = 1;
    if (writing) return;  // the worker writing will come to it
    writing = true;
    while (!refused && written < count && ready[written % window]) {
      const size_t next = written % window;
      // No other worker touches the slot until `written` passes it.
      lock.unlock();
      const bool ok = sink(slots[next]);
      lock.lock();
      ready[next] = 0;
      ++written;
      refused = !ok;
      if (refused) {
        for (std::condition_variable& free : slot_free) free.notify_all();
      } else {
        slot_free[next].notify_all();
      }
    }
    writing = false;
  };
  pool.for_each_index(count, [&](size_t part) {
    try {
      write_part(part);
    } catch (...) {
      stop();
      throw;
    }
  });
  return !refused;
}

}  // namespace vrn
