#include "graph/summary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "graph/module_graph.h"

namespace vrn {

std::vector<std::string> unparsed_files(const std::vector<GraphFile>& files) {
  std::vector<std::string> out;
  for (const GraphFile& f : files) {
    if (f.unparsed) out.push_back(f.rel_path);
  }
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
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis % 1000));
  return buf;
}

void count_findings(const std::vector<Finding>& findings, Summary* summary) {
  std::vector<CategoryCount> counts;
  for (const Finding& f : findings) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const CategoryCount& c) { return c.category == f.category; });
    if (it == counts.end()) it = counts.insert(counts.end(), CategoryCount{f.category, 0, 0});
    it->count += 1;
    it->lines += f.lines;
  }
  std::sort(counts.begin(), counts.end(),
            [](const CategoryCount& a, const CategoryCount& b) { return a.category < b.category; });
  // Overlapping findings (a class and its members) may add up past the
  // total; sum wide so the cap sees the true figure.
  uint64_t dead = 0;
  for (const CategoryCount& c : counts) dead += c.lines;
  summary->by_category = std::move(counts);
  summary->dead_lines = static_cast<uint32_t>(std::min<uint64_t>(dead, summary->total_lines));
  summary->percentage =
      summary->total_lines == 0 ? 0.0 : double(summary->dead_lines) / double(summary->total_lines) * 100.0;
}

Summary compute_summary(const std::vector<Finding>& findings, const ModuleGraph& graph, uint32_t entry_points,
                        uint32_t total_lines) {
  Summary s;
  s.total_lines = total_lines;
  count_findings(findings, &s);
  s.unparsed_files = unparsed_files(graph.files);
  s.unparsed = static_cast<uint32_t>(s.unparsed_files.size());
  s.detection_date = utc_timestamp();
  s.files = static_cast<uint32_t>(graph.files.size());
  s.reachable_files = static_cast<uint32_t>(graph.files_reachable_all.size());
  s.symbols = static_cast<uint32_t>(graph.symbols.size());
  s.entry_points = entry_points;
  return s;
}

}  // namespace vrn
