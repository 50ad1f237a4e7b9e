#include "run/unreadable_warnings.h"

#include "support/file.h"

namespace vrn {

std::vector<std::string> unreadable_warnings(const std::vector<UnreadablePath>& paths) {
  std::vector<std::string> out;
  for (size_t i = 0; i < paths.size() && i < kUnreadableShown; ++i) {
    const UnreadablePath& p = paths[i];
    out.push_back(std::string(p.refused ? "Warning: cannot parse " : "Warning: cannot read ") + p.path + ": " +
                  (p.error != 0 ? os_error_text(p.error) : p.reason));
  }
  if (paths.size() > kUnreadableShown) {
    const size_t rest = paths.size() - kUnreadableShown;
    out.push_back("Warning: cannot read or parse " + std::to_string(rest) + (rest == 1 ? " more path" : " more paths"));
  }
  return out;
}

}  // namespace vrn
