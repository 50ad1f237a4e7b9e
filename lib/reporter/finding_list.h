// The findings a run hands to its reporters, in report order. A run may
// find millions: a source can make them a part at a time, as a writer
// reads them, so that they are never all held at once (1.2 million
// findings of 144 bytes and their messages are a fifth of such a run's
// memory).
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/finding.h"

namespace vrn {

// Whether a writer reads the findings' messages. One that reads none (the
// console listing) is spared writing them: a fifth of its work on a
// million findings.
enum class Messages : uint8_t { Made, Skipped };

// Findings made for one part of a writer's work. Their messages may view
// `text`, so they hold until the part is made again.
struct FindingPart {
  std::vector<Finding> findings;
  std::string text;
};

// What grouping and counting read of a finding without making it.
struct FindingBrief {
  std::string_view path;
  uint32_t lines = 0;
  Category category = Category::UnusedFile;
};

// Makes the findings of a run on demand. Every call may run on several
// threads at once.
class FindingSource {
 public:
  virtual ~FindingSource() = default;
  virtual size_t size() const = 0;
  virtual FindingBrief brief(size_t index) const = 0;
  // Replaces the findings of `part` with those at `indices`, in that order.
  // With Messages::Skipped their messages may be left empty.
  virtual void make(std::span<const uint32_t> indices, FindingPart* part, Messages messages) const = 0;
  // The same for the findings [begin, end).
  virtual void make(size_t begin, size_t end, FindingPart* part, Messages messages) const = 0;
};

// A view of a run's findings: either findings already made (tests, short
// lists) or a source that makes them. Cheap to copy; the findings or the
// source outlive it.
class FindingList {
 public:
  FindingList() = default;
  FindingList(std::span<const Finding> made) : made_(made) {}
  FindingList(const std::vector<Finding>& made) : made_(made) {}
  FindingList(const FindingSource& source) : source_(&source) {}

  size_t size() const { return source_ ? source_->size() : made_.size(); }
  bool empty() const { return size() == 0; }
  FindingBrief brief(size_t index) const;
  void make(std::span<const uint32_t> indices, FindingPart* part, Messages messages = Messages::Made) const;
  void make(size_t begin, size_t end, FindingPart* part, Messages messages = Messages::Made) const;

 private:
  std::span<const Finding> made_;
  const FindingSource* source_ = nullptr;
};

// A FindingPart of the calling thread's own, reused from part to part so
// that its memory is written fresh only once.
FindingPart& thread_finding_part();

// Calls fn(finding, index) for every finding in order, made a part at a
// time on this thread.
template <typename Fn>
void for_each_finding(const FindingList& findings, const Fn& fn) {
  constexpr size_t kPerPart = 2048;
  FindingPart part;
  for (size_t begin = 0; begin < findings.size(); begin += kPerPart) {
    const size_t end = std::min(findings.size(), begin + kPerPart);
    findings.make(begin, end, &part);
    for (size_t i = begin; i < end; ++i) fn(part.findings[i - begin], i);
  }
}

// Every finding, made at once, their texts kept by `texts`: for tests and
// short lists.
std::vector<Finding> make_all(const FindingList& findings, FindingTexts* texts);

}  // namespace vrn
