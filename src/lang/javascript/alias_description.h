// Test helper: aliases as short lines, "key => target target", a '*' after
// the key of a prefix record, and " @ dir" when the scope is not `scope`.
#pragma once

#include <string>
#include <vector>

#include "lang/path_alias.h"
#include "support/path.h"

namespace vrn {

inline std::vector<std::string> describe_aliases(const std::vector<PathAlias>& aliases, const fs::path& scope) {
  std::vector<std::string> out;
  for (const PathAlias& a : aliases) {
    std::string s = a.key + (a.prefix ? "*" : "") + " =>";
    for (const fs::path& t : a.targets) s += " " + t.native();
    if (!path_equals(a.dir, scope)) s += " @ " + a.dir.native();
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace vrn
