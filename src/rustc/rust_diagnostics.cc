#include "rustc/rust_diagnostics.h"

#include "graph/findings.h"
#include "graph/summary.h"

namespace vrn {

// Reading the compiler's messages is not built yet: no Rust findings.
std::vector<Finding> read_rust_diagnostics(std::string_view, const std::vector<fs::path>&, const fs::path&, bool) {
  return {};
}

RustSourceCount count_rust_sources(const std::vector<fs::path>&, bool) { return {}; }

void merge_rust_findings(std::vector<Finding>* findings, Summary* summary, std::vector<Finding> rust_findings,
                         uint32_t rust_files, uint32_t rust_lines) {
  for (Finding& f : rust_findings) findings->push_back(std::move(f));
  sort_findings(findings);
  summary->files += rust_files;
  summary->total_lines += rust_lines;
  count_findings(*findings, summary);
}

}  // namespace vrn
