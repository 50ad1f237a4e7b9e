// How sure a finding is: a per-category base lowered by the weight of every
// reason that applies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "graph/name_sets.h"
#include "reporter/finding.h"

namespace vrn {

// The starting confidence of each category, indexed by Category.
inline constexpr std::array<uint8_t, kCategoryCount> BASE_CONFIDENCE = {95, 85, 90, 100, 70};

// The circumstances that raise reasons; each flag raises exactly one.
struct ReasonFlags {
  bool dynamic = false;         // dynamic-access
  bool in_string = false;       // name-appears-in-string
  bool decorated = false;       // decorated
  bool abstract = false;        // abstract
  bool overrides = false;       // overrides
  bool package_index = false;   // package-surface
  bool public_api = false;      // public-api
  bool tests_only = false;      // used-only-by-tests
  bool test_file = false;       // in-test-file
  bool unparsed = false;        // unparsed-module
  bool ambiguous = false;       // ambiguous-name
  bool wildcard = false;        // wildcard-re-export
  bool attribute = false;       // name-read-as-attribute
  bool path_in_string = false;  // path-appears-in-string
};

struct ConfidenceResult {
  uint8_t confidence = 0;
  ReasonList reasons;  // heaviest first, equal weights by text
};

// Raised reasons, one bit per Reason: what a run keeps of each finding's
// reasons until it is made (2 bytes, not a list of 16).
using ReasonSet = uint16_t;
static_assert(kReasonCount <= 16, "a ReasonSet has a bit for every reason");

// A finding's confidence with its reasons as a set.
struct ConfidenceScore {
  uint8_t confidence = 0;
  ReasonSet reasons = 0;
};

// The base of the category minus the weights of the raised reasons, never
// below 0.
ConfidenceScore confidence_score(Category category, const ReasonFlags& flags);
// The same with the reasons listed in report order.
ConfidenceResult confidence(Category category, const ReasonFlags& flags);

// The reasons of the set in report order.
ReasonList reason_list(ReasonSet reasons);

// Every reason in report order: weight descending, then text ascending.
const std::array<Reason, kReasonCount>& reason_order();

// Whether a file's path, cut to its last two pieces ("components/Button"
// for src/components/Button.tsx, "src/utils" for src/utils/index.ts), was
// found in a string somewhere in the project.
bool path_in_string(std::string_view rel_path, const ShardedNames& string_names);

}  // namespace vrn
