#include "support/step_timer.h"

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "support/log.h"

namespace vrn {

StepTimer::StepTimer(std::string_view target)
    : target_(target), on_(log_enabled(LogLevel::Debug)), last_(std::chrono::steady_clock::now()) {}

void StepTimer::step(std::string_view name, StepThreads threads, std::string_view detail) {
  if (!on_) return;
  const auto now = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
  char time[32];
  std::snprintf(time, sizeof time, " %.1f ms ", ms);
  std::string message(name);
  message += time;
  message += threads == StepThreads::One ? "one-thread" : "pool";
  // Where the run's memory peaks, step by step.
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) message += ", peak RSS " + std::to_string(usage.ru_maxrss / 1024) + " MiB";
  if (!detail.empty()) {
    message += ", ";
    message += detail;
  }
  log_record(LogLevel::Debug, target_, message);
  // The log line itself is not part of the next step.
  last_ = std::chrono::steady_clock::now();
}

}  // namespace vrn
