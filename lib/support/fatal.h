// Broken invariants that user input cannot cause end the program here, and
// so does running out of memory.
#pragma once

#include <string_view>

namespace vrn {

inline constexpr int kFatalExitCode = 101;

// Prints "velko: fatal internal error: {message}" on standard error and
// exits with code 101. Allocates nothing.
[[noreturn]] void fatal(std::string_view message);

// fatal("out of memory"): for an allocation that failed, once nothing is
// left to do but say so.
[[noreturn]] void fatal_out_of_memory();

}  // namespace vrn
