#include "graph/confidence.h"

#include <algorithm>

namespace vrn {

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

bool raised(const ReasonFlags& f, Reason r) {
  switch (r) {
    case Reason::DynamicAccess: return f.dynamic;
    case Reason::NameAppearsInString: return f.in_string;
    case Reason::Decorated: return f.decorated;
    case Reason::PackageSurface: return f.package_index;
    case Reason::PublicApi: return f.public_api;
    case Reason::Overrides: return f.overrides;
    case Reason::Abstract: return f.abstract;
    case Reason::UsedOnlyByTests: return f.tests_only;
    case Reason::InTestFile: return f.test_file;
    case Reason::UnparsedModule: return f.unparsed;
    case Reason::AmbiguousName: return f.ambiguous;
    case Reason::WildcardReExport: return f.wildcard;
    case Reason::NameReadAsAttribute: return f.attribute;
    case Reason::PathAppearsInString: return f.path_in_string;
  }
  return false;
}

}  // namespace

ConfidenceResult confidence(Category category, const ReasonFlags& flags) {
  ConfidenceResult out;
  unsigned sum = 0;
  for (Reason r : reason_order()) {
    if (!raised(flags, r)) continue;
    out.reasons.push_back(r);
    sum += reason_weight(r);
  }
  unsigned base = BASE_CONFIDENCE[static_cast<size_t>(category)];
  out.confidence = static_cast<uint8_t>(sum > base ? 0 : base - sum);
  return out;
}

bool path_in_string(std::string_view rel_path, const ShardedNames& string_names) {
  if (string_names.empty()) return false;
  // Pieces of the path with "\" read as "/"; only the last directory names
  // and the file name matter.
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= rel_path.size(); ++i) {
    if (i == rel_path.size() || rel_path[i] == '/' || rel_path[i] == '\\') {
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
