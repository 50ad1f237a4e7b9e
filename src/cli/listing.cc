#include "cli/listing.h"

namespace vrn {

std::string list_frameworks_text(const FrameworkSettings& frameworks) {
  std::string out;
  for (const KnownFramework& f : frameworks.known) {
    if (!out.empty()) out += '\n';
    out += f.name;
  }
  return out;
}

std::string debug_json(const Settings&) { return "{}"; }

}  // namespace vrn
