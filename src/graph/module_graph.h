// All files, declarations, imports and name uses of a run with run-wide
// ids, every import's resolution, and what is reachable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
struct FileNameHash {
  size_t operator()(const FileName& k) const {
    return std::hash<std::string>()(k.name) * 31u + k.file;
  }
};

enum class ReachMode : uint8_t { All = 0, Production = 1 };

struct ModuleGraph {
  std::vector<GraphFile> files;
  std::vector<Symbol> symbols;
  std::vector<Import> imports;
  std::vector<NameUse> uses;
  std::vector<std::pair<uint32_t, uint32_t>> file_symbols;  // [start, end) per file
  std::vector<std::optional<uint32_t>> resolutions;         // one per import
  std::unordered_set<uint32_t> files_reachable_all;
  std::unordered_set<uint32_t> files_reachable_prod;
  std::unordered_set<uint32_t> symbols_reachable_all;
  std::unordered_set<uint32_t> symbols_reachable_prod;
  std::unordered_set<FileName, FileNameHash> imported_all;
  std::unordered_set<FileName, FileNameHash> imported_prod;
  std::unordered_map<FileName, std::vector<uint32_t>, FileNameHash> importers_by_name;
  std::unordered_set<uint32_t> namespace_targets;
  std::unordered_set<uint32_t> used_imports;
  std::unordered_set<std::string> member_names;
  std::unordered_set<std::string> string_names;
  std::unordered_set<std::string> ambiguous_names;

  static ModuleGraph build(std::vector<AnalyzedFile> files, const ProjectIndex& index);
};

}  // namespace vrn
