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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graph/id_set.h"
#include "lang/records.h"
#include "pipeline/graph_file.h"

namespace vrn {

struct AnalyzedFile;
struct ProjectIndex;

// (file id, name): a name imported from a file.
struct FileName {
  uint32_t file = 0;
  std::string name;
  friend bool operator==(const FileName&, const FileName&) = default;
};
// The same key borrowed, for lookups that should not copy the name.
struct FileNameView {
  uint32_t file = 0;
  std::string_view name;
  friend bool operator==(const FileNameView&, const FileNameView&) = default;
};
struct FileNameHash {
  using is_transparent = void;
  size_t operator()(const FileNameView& k) const {
    return std::hash<std::string_view>()(k.name) ^ (size_t{k.file} * 0x9E3779B97F4A7C15ull);
  }
  size_t operator()(const FileName& k) const { return (*this)(FileNameView{k.file, k.name}); }
};
struct FileNameEq {
  using is_transparent = void;
  static FileNameView view(const FileName& k) { return {k.file, k.name}; }
  static FileNameView view(const FileNameView& k) { return k; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    return view(a) == view(b);
  }
};

enum class ReachMode : uint8_t { All = 0, Production = 1 };

struct ModuleGraph {
  std::vector<GraphFile> files;
  std::vector<Symbol> symbols;
  // Every file's imports, file after file; then one Namespace record per
  // file that a Glob import matched.
  std::vector<Import> imports;
  std::vector<NameUse> uses;
  std::vector<std::pair<uint32_t, uint32_t>> file_symbols;  // [start, end) per file
  std::vector<std::optional<uint32_t>> resolutions;         // one per import
  IdSet files_reachable_all;
  IdSet files_reachable_prod;
  IdSet symbols_reachable_all;
  IdSet symbols_reachable_prod;
  // A name that a file reachable in All (in Production) imports from a file.
  std::unordered_set<FileName, FileNameHash, FileNameEq> imported_all;
  std::unordered_set<FileName, FileNameHash, FileNameEq> imported_prod;
  // Every importer of a name from a file, reachable or not, in import
  // order, with repeats.
  std::unordered_map<FileName, std::vector<uint32_t>, FileNameHash, FileNameEq> importers_by_name;
  // Files imported whole by a file reachable in All.
  IdSet namespace_targets;
  IdSet used_imports;  // import bindings their file references
  std::unordered_set<std::string> member_names;
  std::unordered_set<std::string> string_names;
  // Names of top-level declarations made in more than one file.
  std::unordered_set<std::string> ambiguous_names;

  // Joins the analysed files (in file-id order), resolves every import with
  // its file's Language and computes reachability. Ids a Language handed
  // over that break the per-file invariants end the run with fatal().
  static ModuleGraph build(std::vector<AnalyzedFile> files, const ProjectIndex& index);
};

// The name an import brings in for the by-name indexes: the imported name
// of a Named import, "default" for a Default import, nothing otherwise.
std::optional<std::string_view> import_name(const Import& import);

}  // namespace vrn
