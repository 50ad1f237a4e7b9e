#include "graph/findings.h"

#include <algorithm>

#include "cli/settings.h"
#include "graph/module_graph.h"

namespace vrn {

// Findings come with reachability; until then a run reports nothing.
std::vector<Finding> collect_findings(const ModuleGraph&, const Settings&) { return {}; }

void sort_findings(std::vector<Finding>* findings) {
  std::stable_sort(findings->begin(), findings->end(), [](const Finding& a, const Finding& b) {
    bool af = a.category == Category::UnusedFile;
    bool bf = b.category == Category::UnusedFile;
    if (af != bf) return af;
    if (a.path != b.path) return a.path < b.path;
    if (a.start.line != b.start.line) return a.start.line < b.start.line;
    return a.name < b.name;
  });
}

}  // namespace vrn
