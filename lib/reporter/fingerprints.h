// Fingerprints that stay unique within one report. A finding's fingerprint
// (finding_fingerprint) is its category, path, parent and name, which two
// findings may share: two dead `new` methods of one file, a function
// defined twice in one module. Consumers key on it, so such a pair would
// merge into one. The first of the findings that share a fingerprint, in
// report order, keeps it; each later one gets "#2", "#3", ... after it. A
// fingerprint that no other finding has stays exactly as it is, so stored
// baselines still match.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reporter/finding.h"
#include "reporter/finding_list.h"

namespace vrn {

class WorkerPool;

class ReportFingerprints {
 public:
  // Reads every finding's fingerprint once, in parts on `pool` when there
  // is one; the numbers are the same at any thread count.
  static ReportFingerprints of(const FindingList& findings, WorkerPool* pool);

  // The fingerprint of `finding`, the one at `index` in report order.
  std::string text(const Finding& finding, size_t index) const;

 private:
  // (index, number) of each finding whose fingerprint an earlier one has,
  // by index; empty in the usual report, where all differ.
  std::vector<std::pair<uint32_t, uint32_t>> repeats_;
};

}  // namespace vrn
