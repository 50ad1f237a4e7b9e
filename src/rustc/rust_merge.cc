/*
 * Folds Rust findings and source totals into a run's findings and summary, then recounts its
 * statistics.
 */
#include "rustc/rust_merge.h"

#include <utility>

#include "graph/summary.h"

namespace vrn {

void merge_rust_findings(RunFindings* findings, Summary* summary, std::vector<Finding> rust_findings,
                         uint32_t rust_files, uint32_t rust_lines) {
  findings->merge(std::move(rust_findings));
  summary->files += rust_files;
  summary->rust_files += rust_files;
  summary->total_lines += rust_lines;
  // This runs last so the counts cover the merged findings.
  count_findings(*findings, summary);
}

}  // namespace vrn
