// Wall times of the steps of a run, logged at debug level (VELKO_LOG=debug)
// on standard error, so that the step which holds up a large run shows
// without a profiler. With debug logging off a step costs one test.
#pragma once

#include <chrono>
#include <string_view>

namespace vrn {

// How a step used the machine: on the worker pool (or another set of
// threads), or on one thread while the others wait.
enum class StepThreads : bool { Pool, One };

class StepTimer {
 public:
  explicit StepTimer(std::string_view target);

  // Logs "{name} {ms} ms {pool|one-thread}, peak RSS {n} MiB{, detail}"
  // for the time since the last step ended (or since the timer was made),
  // and starts the next.
  void step(std::string_view name, StepThreads threads, std::string_view detail = {});

 private:
  std::string_view target_;
  bool on_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace vrn
