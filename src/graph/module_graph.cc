#include "graph/module_graph.h"

#include "graph/project_index.h"
#include "pipeline/analysis.h"

namespace vrn {

// Resolution and reachability come with the module graph proper; for now
// the graph holds the files only.
ModuleGraph ModuleGraph::build(std::vector<AnalyzedFile> files, const ProjectIndex&) {
  ModuleGraph graph;
  graph.files.reserve(files.size());
  for (AnalyzedFile& f : files) {
    GraphFile g = std::move(f.file);
    g.is_entry = f.is_entry;
    g.is_test = f.is_test;
    g.dynamic = f.analysis.dynamic;
    g.unparsed = f.analysis.unparsed;
    graph.file_symbols.emplace_back(0, 0);
    graph.files.push_back(std::move(g));
  }
  return graph;
}

}  // namespace vrn
