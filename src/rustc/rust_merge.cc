#include "rustc/rust_merge.h"

#include <utility>

#include "graph/findings.h"
#include "graph/summary.h"

namespace vrn {

void merge_rust_findings(std::vector<Finding>* findings, Summary* summary, std::vector<Finding> rust_findings,
                         uint32_t rust_files, uint32_t rust_lines) {
  findings->reserve(findings->size() + rust_findings.size());
  for (Finding& f : rust_findings) findings->push_back(std::move(f));
  sort_findings(findings);
  summary->files += rust_files;
  summary->total_lines += rust_lines;
  count_findings(*findings, summary);
}

}  // namespace vrn
