/*
 * Turns what is known about a finding into a confidence from 0 up to its category's base: each
 * raised reason subtracts its weight, and the result stops at 0. The raised reasons travel as a
 * bit set, one bit per Reason value, and are listed in one fixed order, heaviest first.
 * path_in_string tests whether a module's path is named among a set of strings.
 */
#include "graph/confidence.h"

#include <algorithm>

namespace vrn {

// Built once, on first use: reasons by falling weight, ties broken by their text, so the order
// does not follow the enum's.
const std::array<Reason, kReasonCount>& reason_order() {
  static const std::array<Reason, kReasonCount> order = [] {
    std::array<Reason, kReasonCount> all{};
    for (size_t i = 0; i < kReasonCount; ++i) all[i] = static_cast<Reason>(i);
    std::sort(all.begin(), all.end(), [](Reason a, Reason b) {
      if (reason_weight(a) != reason_weight(b)) return reason_weight(a) > reason_weight(b);
      return reason_text(a) < reason_text(b);
    });
    return all;
  }();
  return order;
}

namespace {

// One bit per Reason, set for each raised.
uint32_t raised_reasons(const ReasonFlags& f) {
  // Bit k stands for the Reason whose value is k, which reason_list reads back.
  auto bit = [](bool raised, Reason r) { return raised ? uint32_t{1} << static_cast<unsigned>(r) : 0u; };
  return bit(f.dynamic, Reason::DynamicAccess) | bit(f.in_string, Reason::NameAppearsInString) |
         bit(f.decorated, Reason::Decorated) | bit(f.package_index, Reason::PackageSurface) |
         bit(f.public_api, Reason::PublicApi) | bit(f.overrides, Reason::Overrides) |
         bit(f.abstract, Reason::Abstract) | bit(f.tests_only, Reason::UsedOnlyByTests) |
         bit(f.test_file, Reason::InTestFile) | bit(f.unparsed, Reason::UnparsedModule) |
         bit(f.ambiguous, Reason::AmbiguousName) | bit(f.wildcard, Reason::WildcardReExport) |
         bit(f.attribute, Reason::NameReadAsAttribute) | bit(f.path_in_string, Reason::PathAppearsInString);
}

}  // namespace

ConfidenceScore confidence_score(Category category, const ReasonFlags& flags) {
  const unsigned base = BASE_CONFIDENCE[static_cast<size_t>(category)];
  const uint32_t raised = raised_reasons(flags);
  unsigned sum = 0;
  // Most findings raise no reason: a run may decide millions.
  for (uint32_t left = raised; left != 0; left &= left - 1) {
    sum += reason_weight(static_cast<Reason>(__builtin_ctz(left)));
  }
  // A sum past the base gives 0, not a wrapped value: base 80 with weights summing to 90 gives 0.
  return {static_cast<uint8_t>(sum > base ? 0 : base - sum), static_cast<ReasonSet>(raised)};
}

ReasonList reason_list(ReasonSet reasons) {
  ReasonList out;
  if (reasons == 0) return out;
  for (Reason r : reason_order()) {
    if ((reasons >> static_cast<unsigned>(r) & 1) != 0) out.push_back(r);
  }
  return out;
}

ConfidenceResult confidence(Category category, const ReasonFlags& flags) {
  const ConfidenceScore score = confidence_score(category, flags);
  return {score.confidence, reason_list(score.reasons)};
}

// Looks up the last directory and the file's stem, joined by "/": "src/util/index.ts" gives
// "src/util", "src/a.b.ts" gives "src/a". Fewer than two pieces, as in "util/index.ts", or a name
// starting with ".", gives false.
bool path_in_string(std::string_view rel_path, const ShardedNames& string_names) {
  if (string_names.empty()) return false;
  // Pieces of the path; only the last directory names and the file name
  // matter. A backslash belongs to a name, as on the disk.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= rel_path.size(); ++i) {
    if (i == rel_path.size() || rel_path[i] == '/') {
      pieces.push_back(rel_path.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string_view name = pieces.back();
  pieces.pop_back();
  std::string_view stem = name.substr(0, name.find('.'));
  if (stem.empty()) return false;
  if (stem != "index") pieces.push_back(stem);
  if (pieces.size() < 2) return false;
  std::string text(pieces[pieces.size() - 2]);
  text += '/';
  text += pieces.back();
  return string_names.count(text) != 0;
}

}  // namespace vrn
