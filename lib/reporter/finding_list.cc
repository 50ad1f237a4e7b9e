/*
 * FindingList hands each call to its FindingSource when it has one. Otherwise it copies from the
 * span of made findings and leaves the part's text empty. thread_finding_part gives each thread
 * one part to reuse. make_all makes every finding at once, then moves the messages that view the
 * part's text into a block kept by `texts`, so the findings outlive the part.
 */
#include "reporter/finding_list.h"

#include <cstring>
#include <memory>

#include "support/per_thread.h"

namespace vrn {

FindingBrief FindingList::brief(size_t index) const {
  if (source_) return source_->brief(index);
  const Finding& f = made_[index];
  return {f.path, f.lines, f.category};
}

void FindingList::make(std::span<const uint32_t> indices, FindingPart* part, Messages messages) const {
  if (source_) return source_->make(indices, part, messages);
  part->findings.clear();
  part->text.clear();
  for (uint32_t i : indices) part->findings.push_back(made_[i]);
}

void FindingList::make(size_t begin, size_t end, FindingPart* part, Messages messages) const {
  if (source_) return source_->make(begin, end, part, messages);
  part->text.clear();
  part->findings.assign(made_.begin() + begin, made_.begin() + end);
}

FindingPart& thread_finding_part() {
  struct Part {
    FindingPart part;
  };
  return per_thread<Part>().part;
}

std::vector<Finding> make_all(const FindingList& findings, FindingTexts* texts) {
  if (findings.empty()) return {};
  FindingPart part;
  findings.make(0, findings.size(), &part);
  if (part.text.empty()) return std::move(part.findings);
  // The messages that view the part's text move to a block `texts` keeps.
  const std::string_view text = part.text;
  auto block = std::make_unique_for_overwrite<char[]>(text.size());
  std::memcpy(block.get(), text.data(), text.size());
  for (Finding& f : part.findings) {
    const auto at = reinterpret_cast<uintptr_t>(f.message.data());
    const auto from = reinterpret_cast<uintptr_t>(text.data());
    // A message outside the part's text views other kept text and stays as it is. The bound admits
    // `at` equal to the end, so an empty message at the end is moved too.
    if (at < from || at > from + text.size()) continue;
    f.message = std::string_view(block.get() + (at - from), f.message.size());
  }
  texts->adopt(std::move(block));
  return std::move(part.findings);
}

}  // namespace vrn
