// Wall times and peak memory of the steps of a run, for the benchmarks
// alone: built in only with the CMake option VELKO_PHASE_TIMING, which
// bench/scale_bench.sh turns on for its own build. There each step writes
// a line on standard error; in every other build a step costs nothing and
// writes nothing.
#pragma once

#include <chrono>
#include <string_view>

namespace vrn {

// How a step used the machine: on the worker pool (or another set of
// threads), or on one thread while the others wait.
enum class StepThreads : bool { Pool, One };

#ifdef VELKO_PHASE_TIMING

class StepTimer {
 public:
  static constexpr bool kOn = true;

  explicit StepTimer(std::string_view target);

  // Writes "[phase {target}] {name} {ms} ms {pool|one-thread}, peak RSS
  // {n} MiB{, detail}" for the time since the last step ended (or since
  // the timer was made), and starts the next.
  void step(std::string_view name, StepThreads threads, std::string_view detail = {});

 private:
  std::string_view target_;
  std::chrono::steady_clock::time_point last_;
};

#else

class StepTimer {
 public:
  static constexpr bool kOn = false;

  explicit StepTimer(std::string_view) {}
  void step(std::string_view, StepThreads, std::string_view = {}) {}
};

#endif

}  // namespace vrn
