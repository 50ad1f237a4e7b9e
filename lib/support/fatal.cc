#include "support/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace vrn {

void fatal(std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, "velko: fatal internal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(kFatalExitCode);
}

}  // namespace vrn
