// The records that pass between the steps of one run, and the run itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/findings.h"
#include "graph/module_graph.h"
#include "pipeline/graph_file.h"
#include "lang/records.h"
#include "reporter/finding.h"

namespace vrn {

namespace fs = std::filesystem;

struct Settings;
class WorkerPool;

// The input of ModuleGraph::build, one per file in id order.
struct AnalyzedFile {
  GraphFile file;
  FileAnalysis analysis;
  bool is_entry = false;
  bool is_test = false;
};

struct FrameworkInForce {
  std::string name;
  std::string dir;  // relative to the scan roots; empty at a root
};

// Input of the scan that could not be read: a directory that could not be
// opened or listed to its end, a source file that could not be opened or
// read, or a project file (manifest, configuration, ignore file) that could
// not be read or parsed. The run goes on without what it holds and counts
// it unparsed.
struct UnreadablePath {
  std::string path;  // relative to the scan roots (outside them: whole); a directory's ends with "/"
  int error = 0;     // the errno of the call that failed, or 0 when `reason` tells
  std::string reason;    // what is wrong when no errno tells it
  bool refused = false;  // a project file that was read but could not be parsed
};

struct AnalysisResult {
  RunFindings findings;         // in report order
  FindingTexts finding_texts;  // what the compiler's findings view
  Summary summary;
  std::unique_ptr<ModuleGraph> graph;  // in place: the findings view it
  std::vector<FrameworkInForce> frameworks;
  std::vector<UnreadablePath> unreadable;  // in the order of their paths' bytes
};

// One analysis run over the scan part of the settings, on `pool` when
// given, else on a pool of its own with the settings' worker count.
AnalysisResult analyze_project(const Settings& settings, WorkerPool* pool = nullptr);

// The same, reading each file's bytes through `read_bytes` (false: the file
// cannot be read, for the errno in `error`; 0: it is no regular file).
// Tests make reads fail through it.
AnalysisResult analyze_project(const Settings& settings, WorkerPool* pool,
                               bool (*read_bytes)(const std::string& path, std::string* bytes, int* error));

}  // namespace vrn
