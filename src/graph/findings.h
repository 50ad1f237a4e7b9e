// Unreached files and declarations become findings.
#pragma once

#include <vector>

#include "reporter/finding.h"

namespace vrn {

struct ModuleGraph;
struct Settings;

// The filtered findings of a run, in report order.
std::vector<Finding> collect_findings(const ModuleGraph& graph, const Settings& settings);

// The report order: file findings first, then path, start line, name.
void sort_findings(std::vector<Finding>* findings);

}  // namespace vrn
