// Unreached files and declarations become findings.
#pragma once

#include <vector>

#include "reporter/finding.h"

namespace vrn {

struct ModuleGraph;
struct Settings;
class WorkerPool;

// The filtered findings of a run, in report order. They view the graph
// and, for their messages, `texts`. With a pool the work runs on it in
// parts; the findings are the same.
std::vector<Finding> collect_findings(const ModuleGraph& graph, const Settings& settings, FindingTexts* texts,
                                      WorkerPool* pool = nullptr);

// The report order: file findings first, then path, start line, name.
void sort_findings(std::vector<Finding>* findings);

}  // namespace vrn
