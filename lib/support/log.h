// A leveled logger on standard error. Set up once by the run path from
// VELKO_LOG (off, error, warn, info, debug, trace; default warn) and
// VELKO_LOG_STYLE (auto, always, never: colours of the level tag).
#pragma once

#include <string_view>

namespace vrn {

enum class LogLevel : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

void init_logging();
bool log_enabled(LogLevel level);
void log_record(LogLevel level, std::string_view target, std::string_view message);

}  // namespace vrn
