/*
 * Builds the statistics of one run. compute_summary sets total_lines first, then count_findings
 * reads it to cap the dead lines and derive the percentage. It then merges the unparsed paths and
 * copies counts from the graph. count_findings splits the findings into parts, sums each category
 * per part (on the worker pool when one is given), and adds the parts up in part order.
 * unparsed_files merges two lists already in path order in a single pass.
 */
#include "graph/summary.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "finder/pool_parts.h"
#include "finder/worker_pool.h"
#include "graph/module_graph.h"
#include "support/fatal.h"

namespace vrn {

// The merge relies on the unparsed files' rel_paths rising in byte order. For example, "a.ts"
// sorts before "a/" because '.' comes before '/'.
std::vector<std::string> unparsed_files(const std::vector<GraphFile>& files,
                                        const std::vector<std::string>& unread_other) {
  std::vector<std::string> out;
  auto other = unread_other.begin();
  for (const GraphFile& f : files) {
    if (!f.unparsed) continue;
    // Flushes the unread paths that sort before this file; an unread path equal to the file's path
    // lands after it, since the test is strict.
    for (; other != unread_other.end() && *other < f.rel_path; ++other) out.push_back(*other);
    out.push_back(f.rel_path);
  }
  // Adds whatever lies past the last unparsed file, or every unread path when no file is unparsed.
  out.insert(out.end(), other, unread_other.end());
  return out;
}

std::string utc_timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  int64_t millis = duration_cast<milliseconds>(now).count();
  if (millis < 0) millis = 0;  // a clock before 1970 counts as 1970
  std::time_t secs = static_cast<std::time_t>(millis / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  // For a four-digit year the text is 24 characters long; the milliseconds come from the remainder
  // the seconds dropped.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis % 1000));
  return buf;
}

void count_findings(const FindingList& findings, Summary* summary, WorkerPool* pool) {
  // Sums per part, on the pool when there is one, added up in part order.
  using Sums = std::array<CategoryCount, kCategoryCount>;
  // Each part gets its own Sums slot, indexed by p, so no two parts write to the same counters.
  constexpr size_t kPerPart = size_t{1} << 16;
  std::vector<Sums> parts(part_count(pool, findings.size(), kPerPart));
  for_each_part(pool, findings.size(), kPerPart, [&](size_t p, size_t begin, size_t end) {
    Sums& sums = parts[p];
    for (size_t i = begin; i < end; ++i) {
      const FindingBrief f = findings.brief(i);
      const size_t c = static_cast<size_t>(f.category);
      // An out-of-range category stops the run instead of indexing past the array.
      if (c >= kCategoryCount) fatal("finding with an unknown category");
      sums[c].count += 1;
      sums[c].lines += f.lines;
    }
  });
  std::vector<CategoryCount> counts;
  // by_category follows kAllCategories, not finding order; categories with no findings are
  // dropped, while those with zero lines are kept.
  for (Category category : kAllCategories) {
    CategoryCount total{category, 0, 0};
    for (const Sums& sums : parts) {
      total.count += sums[static_cast<size_t>(category)].count;
      total.lines += sums[static_cast<size_t>(category)].lines;
    }
    if (total.count != 0) counts.push_back(total);
  }
  // Overlapping findings (a class and its members) may add up past the
  // total; sum wide so the cap sees the true figure.
  uint64_t dead = 0;
  for (const CategoryCount& c : counts) dead += c.lines;
  summary->by_category = std::move(counts);
  // Example: 10 + 6 = 16 lines against a total of 12 gives 12 dead lines and 100 percent.
  summary->dead_lines = static_cast<uint32_t>(std::min<uint64_t>(dead, summary->total_lines));
  summary->percentage =
      summary->total_lines == 0 ? 0.0 : double(summary->dead_lines) / double(summary->total_lines) * 100.0;
}

Summary compute_summary(const FindingList& findings, const ModuleGraph& graph, uint32_t entry_points,
                        uint32_t total_lines, WorkerPool* pool, const std::vector<std::string>& unread_other) {
  Summary s;
  s.total_lines = total_lines;
  // total_lines must be set before this call, because count_findings caps against it.
  count_findings(findings, &s, pool);
  s.unparsed_files = unparsed_files(graph.files, unread_other);
  s.unparsed = static_cast<uint32_t>(s.unparsed_files.size());
  s.detection_date = utc_timestamp();
  s.files = static_cast<uint32_t>(graph.files.size());
  // Counts the files reachable in All mode, test files included.
  s.reachable_files = static_cast<uint32_t>(graph.files_reachable_all.size());
  s.symbols = static_cast<uint32_t>(graph.symbols.size());
  s.entry_points = entry_points;
  return s;
}

}  // namespace vrn
