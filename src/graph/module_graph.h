// All files, declarations, imports and name uses of a run with run-wide
// ids, every import's resolution, and what is reachable.
//
// Invariants every reader relies on: the symbol at position i of `symbols`
// has id i; a symbol's parent, an import's binding and a use's enclosing
// symbol are run-wide symbol ids of the same file; the file at position f
// of `files` has id f; `file_symbols` has one entry per file and
// `resolutions` one per import; part f of `symbols` and of `imports` holds
// file f's records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// The records stay in the lists each file's analysis made: `symbols` are
// read by id through a table, `imports` and `uses` part by part (part f
// holds the imports, the uses, of file f).
struct ModuleGraph {
  std::vector<GraphFile> files;
  PartedArray<Symbol> symbols;
  // Every file's imports, file after file; then one Namespace record per
  // file that a Glob import matched, whose importers `glob_importers` holds
  // in the same order, as one more part. ImportFiles gives the file of
  // each. Imports are only read in walks over them (ImportFiles::Walk),
  // which know the part they are in: a table of one pointer per import
  // would cost 8 bytes each for the whole run.
  PartedArray<Import, false> imports;
  std::vector<uint32_t> glob_importers;
  PartedArray<NameUse, false> uses;
  std::vector<std::pair<uint32_t, uint32_t>> file_symbols;  // [start, end) per file
  std::vector<OptionalId> resolutions;                      // one per import, 4 bytes each
  // Export names beyond the symbols' own, by run-wide symbol id in
  // ascending order: few declarations have one.
  std::vector<ExtraExport> extra_exports;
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

// The file of each import of a graph. The records hold no file: a file's
// imports are its part of `imports`, so the file of import i is found by a
// search over the parts, or by a step at each file's end along a walk in
// import order.
class ImportFiles {
 public:
  explicit ImportFiles(const ModuleGraph& graph)
      : graph_(&graph), direct_(graph.imports.size() - graph.glob_importers.size()) {}

  // One search: for a lone import (tests, messages).
  uint32_t of(size_t i) const {
    if (i >= direct_) return graph_->glob_importers[i - direct_];
    return first_ending_after(i);
  }

  // A walk over imports [begin, ...) in ascending order: one search where
  // it starts, then a comparison per import. It may outlive this object.
  class Walk {
   public:
    uint32_t of(size_t i) {
      if (i >= direct_) return graph_->glob_importers[i - direct_];
      while (i >= end_) next_part();
      return file_;
    }
    // Import i, read from the part the walk is in (the Glob records' part
    // follows the last file's).
    const Import& import(size_t i) {
      while (i >= end_) next_part();
      return records_[i - start_];
    }

   private:
    friend class ImportFiles;
    Walk(const ImportFiles& files, size_t begin)
        : graph_(files.graph_), direct_(files.direct_), file_(files.first_ending_after(std::min(begin, direct_))) {
      const PartedArray<Import, false>& imports = graph_->imports;
      if (file_ < graph_->files.size()) {
        start_ = imports.part_start(file_);
        end_ = imports.part_start(file_ + 1);
        records_ = imports.part(file_).data();
      } else {
        // Past the files' own imports: as if at the end of the last file's,
        // so that the next part entered is the Glob records'.
        start_ = end_ = direct_;
        --file_;
      }
    }
    // Only called for an i below the size, so the part exists.
    void next_part() {
      ++file_;
      start_ = end_;
      end_ = graph_->imports.part_start(file_ + 1);
      records_ = graph_->imports.part(file_).data();
    }
    const ModuleGraph* graph_;
    size_t direct_;
    uint32_t file_;
    size_t start_ = 0, end_ = 0;  // of file_'s imports
    const Import* records_ = nullptr;
  };
  Walk walk(size_t begin) const { return Walk(*this, begin); }

 private:
  // The first file whose imports end after position i (the file count when
  // none does).
  uint32_t first_ending_after(size_t i) const {
    uint32_t low = 0, high = static_cast<uint32_t>(graph_->files.size());
    while (low < high) {
      const uint32_t mid = low + (high - low) / 2;
      if (graph_->imports.part_start(mid + 1) <= i) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low;
  }

  const ModuleGraph* graph_;
  size_t direct_;  // the files' own imports
};

// The export names of symbol `id` beyond its `export_name`.
std::span<const ExtraExport> extra_exports_of(const ModuleGraph& graph, uint32_t id);

// The name an import brings in for the by-name indexes: the imported name
// of a Named import, "default" for a Default import, nothing otherwise.
std::optional<std::string_view> import_name(const Import& import);

}  // namespace vrn
