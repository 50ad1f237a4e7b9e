// All files, declarations, imports and name uses of a run with run-wide
// ids, every import's resolution, and what is reachable.
//
// Invariants every reader relies on: the symbol at position i of `symbols`
// has id i; a symbol's parent, an import's binding and a use's enclosing
// symbol are run-wide symbol ids of the same file; the file at position f
// of `files` has id f; `file_symbols` has one entry per file and
// `resolutions` one per import.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graph/file_name_set.h"
#include "graph/id_set.h"
#include "graph/name_sets.h"
#include "lang/records.h"
#include "pipeline/graph_file.h"
#include "support/parted_array.h"

namespace vrn {

struct AnalyzedFile;
struct ProjectIndex;
class WorkerPool;

enum class ReachMode : uint8_t { All = 0, Production = 1 };

// The records stay in the lists each file's analysis made: `symbols` and
// `imports` read them through a table, `uses` part by part (part f holds
// the uses of file f).
struct ModuleGraph {
  std::vector<GraphFile> files;
  PartedArray<Symbol> symbols;
  // Every file's imports, file after file; then one Namespace record per
  // file that a Glob import matched.
  PartedArray<Import> imports;
  PartedArray<NameUse, false> uses;
  std::vector<std::pair<uint32_t, uint32_t>> file_symbols;  // [start, end) per file
  std::vector<OptionalId> resolutions;                      // one per import, 4 bytes each
  IdSet files_reachable_all;
  IdSet files_reachable_prod;
  IdSet symbols_reachable_all;
  IdSet symbols_reachable_prod;
  // A name that a file reachable in All (in Production) imports from a file.
  // Built by `build`, they view the text of `importers_by_name`.
  FileNameSet imported_all;
  FileNameSet imported_prod;
  // Every importer of a name from a file, reachable or not, in import
  // order, with repeats.
  ImportersByName importers_by_name;
  // Files imported whole by a file reachable in All.
  IdSet namespace_targets;
  IdSet used_imports;  // import bindings their file references
  ShardedNames member_names;
  ShardedNames string_names;
  // Names of top-level declarations made in more than one file.
  ShardedNames ambiguous_names;
  // What the names of the records view: each file's names and the
  // specifiers that rewriting imports made.
  std::vector<NameText> names;

  // Joins the analysed files (in file-id order), resolves every import with
  // its file's Language and computes reachability. Ids a Language handed
  // over that break the per-file invariants end the run with fatal(). With
  // a pool, the work that splits runs on it; the graph is the same.
  static ModuleGraph build(std::vector<AnalyzedFile> files, const ProjectIndex& index, WorkerPool* pool = nullptr);
};

// The name an import brings in for the by-name indexes: the imported name
// of a Named import, "default" for a Default import, nothing otherwise.
std::optional<std::string_view> import_name(const Import& import);

}  // namespace vrn
