// Broken invariants that user input cannot cause end the program here.
#pragma once

#include <string_view>

namespace vrn {

inline constexpr int kFatalExitCode = 101;

// Prints "velko: fatal internal error: {message}" on standard error and
// exits with code 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace vrn
