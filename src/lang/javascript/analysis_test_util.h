// Shared by the unit tests of the file analysis: compact text forms of
// records, so that tables of cases compare one string per case.
#pragma once

#include <string>
#include <string_view>

#include "lang/records.h"

namespace vrn::testing {

inline std::string_view import_kind_name(ImportKind k) {
  switch (k) {
    case ImportKind::Named: return "Named";
    case ImportKind::Default: return "Default";
    case ImportKind::Namespace: return "Namespace";
    case ImportKind::StarReexport: return "Star";
    case ImportKind::Bare: return "Bare";
    case ImportKind::Dynamic: return "Dynamic";
    case ImportKind::Glob: return "Glob";
  }
  return "?";
}

// Appends `item` to a space-separated list.
inline void append(std::string* out, std::string_view item) {
  if (!out->empty()) *out += ' ';
  out->append(item);
}

// The list without the "#offset" suffixes of its items.
inline std::string without_offsets(std::string_view list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '#') {
      while (i + 1 < list.size() && list[i + 1] != ' ') ++i;
      continue;
    }
    out += list[i];
  }
  return out;
}

}  // namespace vrn::testing
