// The statistics of one run.
#pragma once

#include <string>
#include <vector>

#include "reporter/finding.h"
#include "reporter/finding_list.h"

namespace vrn {

struct GraphFile;
struct ModuleGraph;
class WorkerPool;

// The relative paths of the unparsed files, in file order, with the other
// paths that could not be read (`unread_other`, in byte order: directories
// and project files) merged in by bytes: the files stand in the order of
// their paths.
std::vector<std::string> unparsed_files(const std::vector<GraphFile>& files,
                                        const std::vector<std::string>& unread_other = {});

// The current UTC time as "%Y-%m-%dT%H:%M:%S.mmmZ".
std::string utc_timestamp();

// by_category, dead_lines and percentage over `findings`, with total_lines.
// With a pool the sums are taken in parts on it; the figures are the same.
void count_findings(const FindingList& findings, Summary* summary, WorkerPool* pool = nullptr);

// `unread_other`: the directories and project files that could not be read
// or parsed, in byte order, which count as unparsed files.
Summary compute_summary(const FindingList& findings, const ModuleGraph& graph, uint32_t entry_points,
                        uint32_t total_lines, WorkerPool* pool = nullptr,
                        const std::vector<std::string>& unread_other = {});

}  // namespace vrn
