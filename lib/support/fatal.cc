#include "support/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace vrn {

void fatal(std::string_view message) {
  // Only unformatted writes: printf may take memory for a long message,
  // and memory may be what ran out. Standard error has no buffer to fill;
  // standard output's, if any, is written as it is.
  std::fflush(stdout);
  std::fputs("velko: fatal internal error: ", stderr);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(kFatalExitCode);
}

void fatal_out_of_memory() { fatal("out of memory"); }

}  // namespace vrn
