// Long report texts made in parts: the findings' text is formatted side by
// side on the run's pool and handed on a part at a time, in order, so that
// neither the whole text nor a value of every finding is ever held.
#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "finder/worker_pool.h"
#include "reporter/finding_list.h"

namespace vrn {

// Takes a report's text piece by piece, in order; false stops the writer.
using TextSink = std::function<bool(std::string_view)>;

// Formats parts [0, count) on `pool`, format(&text, part) appending a
// part's text, and hands them to `sink` in order, each as soon as it and
// every part before it are done, from whichever worker finished the one
// the sink waits for. A part is formatted at most a few parts ahead of the
// sink, so the text in hand stays small, and the workers never wait for a
// whole round to be written. Returns false once `sink` refused a part.
bool write_parts_in_order(WorkerPool& pool, size_t count, const std::function<void(std::string*, size_t)>& format,
                          const TextSink& sink);

// Formats items [0, count) in parts on `pool` (or on this thread without
// one), format_range(&text, begin, end) appending the text of the items
// [begin, end), and hands the parts to `sink` in item order. Returns false
// as soon as `sink` refuses a part.
template <typename FormatRange>
bool write_part_ranges(WorkerPool* pool, size_t count, const FormatRange& format_range, const TextSink& sink) {
  // Small parts: a JSON finding takes some 400 bytes, and the formatted
  // parts in hand are a few per thread.
  constexpr size_t kItemsPerPart = 1024;
  if (pool != nullptr && count > kItemsPerPart) {
    const size_t parts = (count + kItemsPerPart - 1) / kItemsPerPart;
    auto format = [&](std::string* text, size_t part) {
      format_range(text, part * kItemsPerPart, std::min(count, (part + 1) * kItemsPerPart));
    };
    return write_parts_in_order(*pool, parts, format, sink);
  }
  std::string text;
  for (size_t begin = 0; begin < count; begin += kItemsPerPart) {
    text.clear();
    format_range(&text, begin, std::min(count, begin + kItemsPerPart));
    if (!sink(text)) return false;
  }
  return true;
}

// write_part_ranges with format(&text, index) appending each item's text.
template <typename Format>
bool write_parts(WorkerPool* pool, size_t count, const Format& format, const TextSink& sink) {
  auto format_range = [&](std::string* text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) format(text, i);
  };
  return write_part_ranges(pool, count, format_range, sink);
}

// write_parts over findings: format(&text, finding, i) for the i-th of
// `count` findings, the one at indices[i] of the list (at i when `indices`
// is empty). Each part's findings are made as the part is formatted, their
// messages only when `messages` says the writer reads them.
template <typename Format>
bool write_finding_parts(WorkerPool* pool, const FindingList& findings, std::span<const uint32_t> indices,
                         size_t count, const Format& format, const TextSink& sink,
                         Messages messages = Messages::Made) {
  auto format_range = [&](std::string* text, size_t begin, size_t end) {
    FindingPart& part = thread_finding_part();
    if (indices.empty()) {
      findings.make(begin, end, &part, messages);
    } else {
      findings.make(indices.subspan(begin, end - begin), &part, messages);
    }
    for (size_t i = begin; i < end; ++i) format(text, part.findings[i - begin], i);
  };
  return write_part_ranges(pool, count, format_range, sink);
}

// write_finding_parts for the elements of a JSON array of all the findings,
// format(&text, finding, i) writing the i-th, that sit `depth` levels deep:
// each element's text comes after its comma and line break, the array's
// brackets are the caller's.
template <typename Format>
bool write_json_elements(WorkerPool* pool, const FindingList& findings, size_t depth, const Format& format,
                         const TextSink& sink) {
  const std::string indent(2 * depth, ' ');
  auto element = [&](std::string* text, const Finding& f, size_t i) {
    if (i > 0) text->push_back(',');
    text->push_back('\n');
    text->append(indent);
    format(text, f, i);
  };
  return write_finding_parts(pool, findings, {}, findings.size(), element, sink);
}

// The text a writer hands to its sink, whole; for tests and short reports.
template <typename Write>
std::string collect_text(const Write& write) {
  std::string text;
  write([&](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

}  // namespace vrn
