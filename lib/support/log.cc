/*
 * Keeps the chosen level and colour setting in process-wide atomics that init_logging sets from
 * the environment, and writes each record as one line on standard error. Until init_logging runs
 * the level is Off, so no record is written. Each line is built whole and handed to a single
 * fwrite.
 */
#include "support/log.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vrn {

namespace {

std::atomic<int> g_level{static_cast<int>(LogLevel::Off)};
std::atomic<bool> g_color{false};

// Case-insensitive; an unset variable or any unknown word gives Warn.
LogLevel parse_level(const char* text) {
  if (!text) return LogLevel::Warn;
  std::string v(text);
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v == "off") return LogLevel::Off;
  if (v == "error") return LogLevel::Error;
  if (v == "warn") return LogLevel::Warn;
  if (v == "info") return LogLevel::Info;
  if (v == "debug") return LogLevel::Debug;
  if (v == "trace") return LogLevel::Trace;
  return LogLevel::Warn;
}

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Off: break;
  }
  return "";
}

const char* level_color(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "\x1b[31m";
    case LogLevel::Warn: return "\x1b[33m";
    case LogLevel::Info: return "\x1b[32m";
    case LogLevel::Debug: return "\x1b[34m";
    case LogLevel::Trace: return "\x1b[36m";
    case LogLevel::Off: break;
  }
  return "";
}

}  // namespace

void init_logging() {
  g_level = static_cast<int>(parse_level(std::getenv("VELKO_LOG")));
  const char* style = std::getenv("VELKO_LOG_STYLE");
  std::string s = style ? style : "auto";
  bool color = false;
  if (s == "always") {
    color = true;
  } else if (s != "never") {
    // Any value other than "always" or "never", "auto" included: colour only when standard error
    // is a terminal and NO_COLOR is unset.
    color = ::isatty(STDERR_FILENO) && !std::getenv("NO_COLOR");
  }
  g_color = color;
}

// Levels rise with verbosity, so a record passes at or below the set level: with warn (2), Error
// and Warn pass and Info does not.
bool log_enabled(LogLevel level) { return static_cast<int>(level) <= g_level.load(std::memory_order_relaxed); }

void log_record(LogLevel level, std::string_view target, std::string_view message) {
  // Off is 0, which log_enabled passes at every setting, so it is refused here.
  if (!log_enabled(level) || level == LogLevel::Off) return;
  std::string line = "[";
  if (g_color) line += level_color(level);
  line += level_name(level);
  if (g_color) line += "\x1b[0m";
  line += ' ';
  line += target;
  line += "] ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vrn
