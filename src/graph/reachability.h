// Which files and declarations an entry point can run, in both ReachModes.
//
// All: entry and test files are roots. Production: entry files that are not
// test files are roots, and a test file never counts as the importer of a
// name. Both walks are iterative and linear in the size of the graph.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "graph/adjacency.h"
#include "graph/module_graph.h"

namespace vrn {

// A root of the mode: All: entry or test; Production: entry, not test.
bool is_root(const GraphFile& file, ReachMode mode);

// The files reachable from the mode's roots along resolved imports.
IdSet reach_files(const ModuleGraph& graph, ReachMode mode);

// The symbols reachable in the mode. Reads the mode's file set, so
// reach_files of the mode must have filled it.
IdSet reach_symbols(const ModuleGraph& graph, ReachMode mode);

// Some file in the mode's file set imports `name` from `file`; in
// Production that importer must not be a test file.
bool is_imported_by(const ModuleGraph& graph, uint32_t file, std::string_view name, ReachMode mode);

// Reachable in All and not in Production.
bool tests_only_file(const ModuleGraph& graph, uint32_t file);
bool tests_only_symbol(const ModuleGraph& graph, uint32_t symbol);

// The working indexes of reachability that do not depend on the mode, so
// that ModuleGraph::build makes them once for both modes.
//
// Symbol walks run over nodes: symbol ids first, then one node per member
// name (`symbol_count` + k). A member use links to its name's node, and the
// node to every method, property and enum member of that name, so a name
// read in many places costs one edge per use instead of one per use and
// member. Members the runtime calls itself, which live with their class,
// are left out of the nodes.
struct ReachIndex {
  Adjacency file_imports;      // per importer: resolutions, in import order
  Adjacency symbol_edges;      // per symbol: nodes its uses name
  Adjacency file_edges;        // per file: nodes its top-level uses name
  Adjacency children;          // per symbol: the symbols it is the parent of
  Adjacency members_of_name;   // per member-name node: symbol ids, in order
  uint32_t symbol_count = 0;
  // Copies of fields the walks read for every node, packed so that they
  // stay in the cache: per symbol its parent or kNoParent, per file 1 for
  // a test file.
  static constexpr uint32_t kNoParent = UINT32_MAX;
  std::vector<uint32_t> parent;
  std::vector<uint8_t> test_file;
  // Per imported file, the named imports of it: read in place of the
  // import records, which lie far apart. Sorted by the third round.
  ImportersByName importers;
  // (importer, imported file) of every resolved Namespace or StarReexport
  // import, in import order.
  std::vector<std::pair<uint32_t, uint32_t>> whole_imports;
};

ReachIndex build_reach_index(const ModuleGraph& graph);
// The same work in three rounds of parts: the parts of a round may run
// side by side, each filling parts of `index` of its own; `between`, short
// and on one thread, runs once the first round has, and the second round
// after it, then `sized`, short too, then the third; `index` is ready once
// all have. Only `importers` and the symbol and file edges wait for the
// third round: reach_files may run beside it. The graph and `index` must
// outlive the parts.
struct ReachIndexParts {
  std::vector<std::function<void()>> first;
  std::function<void()> between;
  std::vector<std::function<void()>> second;
  std::function<void()> sized;
  std::vector<std::function<void()>> third;
  // Filled by the first round for the graph's name sets: per range of the
  // files, the names their uses read as members and find in strings.
  std::shared_ptr<std::vector<UseNames>> use_names;
};
ReachIndexParts reach_index_parts(const ModuleGraph& graph, ReachIndex* index);
IdSet reach_files(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index);
IdSet reach_symbols(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index);

// reach_symbols in parts. The walk of a mode starts from every node the
// file edges of the mode's files reach and every declaration of theirs
// alive by itself, imported by name, or exported from a root or a file
// imported whole (`whole`, from whole_import_targets). The starts of the
// files in [begin, end) are appended to `starts`, so parts of the files
// may be taken side by side; reach_symbols_from then walks from them all,
// freeing each part once it has queued it.
std::vector<uint8_t> whole_import_targets(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index);
void symbol_walk_starts(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index,
                        const std::vector<uint8_t>& whole, uint32_t begin, uint32_t end, std::vector<uint32_t>* starts);
// What the walk starts from in one file of the mode's file set, given the
// names the mode's files import from it (`imported`, sorted and unique; in
// Production, not counting test files): symbol_walk_starts for one file,
// for a caller that already has the names.
void file_walk_starts(const ModuleGraph& graph, ReachMode mode, const ReachIndex& index,
                      const std::vector<uint8_t>& whole, uint32_t file, std::span<const std::string_view> imported,
                      std::vector<uint32_t>* starts);
IdSet reach_symbols_from(const ReachIndex& index, std::span<std::vector<uint32_t>> starts);

}  // namespace vrn
