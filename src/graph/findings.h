// Unreached files and declarations become findings.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graph/confidence.h"
#include "reporter/finding.h"
#include "reporter/finding_list.h"

namespace vrn {

struct Settings;
struct ModuleGraph;
class WorkerPool;

// A finding of the graph that passed the filters, before it is made: what
// the graph cannot give again.
struct PendingFinding {
  static constexpr uint32_t kNoSymbol = UINT32_MAX;
  uint32_t file = 0;
  uint32_t symbol = kNoSymbol;  // kNoSymbol for a file finding
  uint32_t lines = 0;           // what the summary counts, read without the symbol
  Category category = Category::UnusedFile;
  bool tests_only = false;
  ConfidenceScore conf;
};

// The findings of a run, in report order. The graph's are held as small
// records and made, messages included, only when a reporter reads them
// (a run of 1.2 million findings held them all made: 140 bytes each and
// their messages); findings made elsewhere (the compiler's) are held made.
class RunFindings final : public FindingSource {
 public:
  RunFindings() = default;
  // Findings already made, in report order.
  explicit RunFindings(std::vector<Finding> made) : made_(std::move(made)) {}

  size_t size() const override { return order_.size() + made_.size(); }
  FindingBrief brief(size_t index) const override;
  void make(std::span<const uint32_t> indices, FindingPart* part, Messages messages) const override;
  void make(size_t begin, size_t end, FindingPart* part, Messages messages) const override;

  // Adds findings made elsewhere and keeps the report order: they are
  // sorted stably among themselves and come after the findings already
  // held whose order keys they equal, as one stable sort of all would put
  // them.
  void merge(std::vector<Finding> made);

 private:
  friend RunFindings collect_findings(const ModuleGraph& graph, const Settings& settings, WorkerPool* pool,
                                      bool input_unread);

  // The finding at `index` in report order: a record of the graph, or
  // else one held made.
  const PendingFinding* pending(size_t index, const Finding** made) const;
  template <typename IndexAt>
  void make_part(size_t count, const IndexAt& index_at, FindingPart* part, Messages messages) const;

  const ModuleGraph* graph_ = nullptr;
  std::vector<std::vector<PendingFinding>> records_;  // as the files were decided
  std::vector<const PendingFinding*> order_;          // the records in report order
  std::vector<Finding> made_;
  // The report order once findings were merged: i < order_.size() stands
  // for order_[i], the others for made_[i - order_.size()]. Empty: order_,
  // then made_.
  std::vector<uint32_t> merged_;
};

// The filtered findings of a run, in report order. They view the graph,
// which stays in place while they are read.
// With a pool the work runs on it in parts; the findings are the same.
// `input_unread`: a directory of the scan or a project file (manifest,
// configuration, ignore file) could not be read or parsed, so files that
// only it used or named may look unused: every finding carries the reason
// that a file of the scan could not be analysed, as when one did not parse.
RunFindings collect_findings(const ModuleGraph& graph, const Settings& settings, WorkerPool* pool = nullptr,
                             bool input_unread = false);

}  // namespace vrn
