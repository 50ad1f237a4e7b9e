#include "support/step_timer.h"

#ifdef VELKO_PHASE_TIMING

#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace vrn {

StepTimer::StepTimer(std::string_view target) : target_(target), last_(std::chrono::steady_clock::now()) {}

void StepTimer::step(std::string_view name, StepThreads threads, std::string_view detail) {
  const auto now = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
  char time[32];
  std::snprintf(time, sizeof time, " %.1f ms ", ms);
  std::string line = "[phase ";
  line += target_;
  line += "] ";
  line += name;
  line += time;
  line += threads == StepThreads::One ? "one-thread" : "pool";
  // Where the run's memory peaks, step by step.
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) line += ", peak RSS " + std::to_string(usage.ru_maxrss / 1024) + " MiB";
  if (!detail.empty()) {
    line += ", ";
    line += detail;
  }
  line += '\n';
  // One write per line, so that lines of steps on several threads do not mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
  // Writing the line is not part of the next step.
  last_ = std::chrono::steady_clock::now();
}

}  // namespace vrn

#endif
