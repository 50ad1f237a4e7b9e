/*
 * Parses the embedded table on the first call into a function-local static that every later call
 * shares; a table that fails to parse ends the process through fatal.
 */
#include "framework/builtin_frameworks.h"

#include <string>

#include "framework/framework_settings.h"
#include "support/fatal.h"

namespace vrn {

const std::vector<Framework>& builtin_frameworks() {
  static const std::vector<Framework> table = [] {
    std::vector<Framework> out;
    std::string message;
    // The message from the failed parse is appended to the fatal text, so it shows what went wrong
    // in the table.
    if (!parse_framework_file(BUILTIN_FRAMEWORKS, false, &out, &message)) {
      fatal("frameworks.yaml is valid: " + message);
    }
    return out;
  }();
  return table;
}

}  // namespace vrn
