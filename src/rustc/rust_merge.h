// Rust findings and sources merged into a run's findings and statistics.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/findings.h"
#include "reporter/finding.h"

namespace vrn {

// Appends the Rust findings (unfiltered: minimum confidence, minimum lines
// and the category selection acted on the others before), puts all in
// report order, adds the Rust files and lines to the summary's, and
// recomputes the per-category counts, dead lines and percentage over every
// finding. The other summary fields keep their values.
void merge_rust_findings(RunFindings* findings, Summary* summary, std::vector<Finding> rust_findings,
                         uint32_t rust_files, uint32_t rust_lines);

}  // namespace vrn
