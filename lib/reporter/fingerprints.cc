#include "reporter/fingerprints.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "finder/pool_parts.h"
#include "reporter/common.h"

namespace vrn {

namespace {

uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>()(text); }

void append_number(std::string* out, uint32_t number) {
  out->push_back('#');
  append_decimal(out, number);
}

}  // namespace

ReportFingerprints ReportFingerprints::of(const FindingList& findings, WorkerPool* pool) {
  // Hashes first, side by side: only findings whose hash another shares
  // are compared by text, and in the usual report there are none.
  constexpr size_t kPerPart = size_t{1} << 12;
  const size_t count = findings.size();
  std::vector<uint64_t> hashes;
  resize_backed(&hashes, count, pool);
  for_each_part(pool, count, kPerPart, [&](size_t, size_t begin, size_t end) {
    FindingPart& part = thread_finding_part();
    findings.make(begin, end, &part, Messages::Skipped);
    std::string text;
    for (size_t i = begin; i < end; ++i) {
      text.clear();
      append_finding_fingerprint(&text, part.findings[i - begin]);
      hashes[i] = text_hash(text);
    }
  });
  const std::vector<uint64_t> sorted = sorted_hashes(pool, hashes);
  std::vector<uint64_t> shared;
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i] == sorted[i - 1] && (shared.empty() || shared.back() != sorted[i])) shared.push_back(sorted[i]);
  }
  ReportFingerprints out;
  if (shared.empty()) return out;

  std::vector<uint32_t> candidates;
  for (size_t i = 0; i < count; ++i) {
    if (std::binary_search(shared.begin(), shared.end(), hashes[i])) candidates.push_back(static_cast<uint32_t>(i));
  }
  // In report order: the count of each text so far decides the number.
  std::unordered_map<std::string, uint32_t> seen;
  FindingPart part;
  std::string text;
  for (size_t begin = 0; begin < candidates.size(); begin += kPerPart) {
    const size_t end = std::min(candidates.size(), begin + kPerPart);
    findings.make(std::span<const uint32_t>(candidates).subspan(begin, end - begin), &part, Messages::Skipped);
    for (size_t k = begin; k < end; ++k) {
      text.clear();
      append_finding_fingerprint(&text, part.findings[k - begin]);
      auto [it, first] = seen.try_emplace(text, 1);
      if (first) continue;
      // A number whose text another finding has as its own is passed over
      // (a name may end in "#2"); a hash that merely matches one costs a
      // number too, and the choice stays the same from run to run.
      const size_t base = text.size();
      do {
        text.resize(base);
        append_number(&text, ++it->second);
      } while (std::binary_search(sorted.begin(), sorted.end(), text_hash(text)));
      out.repeats_.emplace_back(candidates[k], it->second);
    }
  }
  return out;
}

std::string ReportFingerprints::text(const Finding& finding, size_t index) const {
  std::string out = finding_fingerprint(finding);
  auto it = std::lower_bound(repeats_.begin(), repeats_.end(), std::pair<uint32_t, uint32_t>(index, 0));
  if (it != repeats_.end() && it->first == index) append_number(&out, it->second);
  return out;
}

}  // namespace vrn
