// Test helper: small projects of hand-written FileAnalysis records, indexed
// in memory and joined into a ModuleGraph.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph/module_graph.h"
#include "graph/project_index.h"
#include "pipeline/analysis.h"

namespace vrn::testing_project {

// One file: its path below the root /p, its marks and its records. Ids of
// declarations are their positions, as a language hands them over.
struct TestFile {
  std::string rel;
  std::string format = "typescript";
  bool entry = false;
  bool test = false;
  FileAnalysis analysis;

  uint32_t decl(std::string name, uint16_t flags = SymbolFlags::TOP_LEVEL, SymbolKind kind = SymbolKind::Function,
                std::optional<std::string> export_name = std::nullopt, std::optional<uint32_t> parent = std::nullopt) {
    Symbol s;
    s.name = analysis.names.copy(name);
    if (export_name) s.export_name = analysis.names.copy(*export_name);
    s.parent = parent;
    s.flags = flags;
    s.kind = kind;
    analysis.symbols.push_back(std::move(s));
    return static_cast<uint32_t>(analysis.symbols.size() - 1);
  }
  uint32_t exported(std::string name, uint16_t flags = SymbolFlags::TOP_LEVEL) {
    std::string export_name = name;
    return decl(std::move(name), flags, SymbolKind::Function, std::move(export_name));
  }
  // One more export name of declaration `id`; extra names go in id order.
  void also_exported(uint32_t id, std::string name) {
    analysis.extra_exports.push_back({id, analysis.names.copy(name)});
  }
  // An import binding of a local name.
  uint32_t binding(std::string name, uint32_t refs = 1) {
    uint32_t id = decl(std::move(name), SymbolFlags::TOP_LEVEL, SymbolKind::Import);
    analysis.symbols[id].refs = refs;
    return id;
  }
  Import& import(std::string specifier, ImportKind kind, std::string name = {},
                 std::optional<uint32_t> binding_id = std::nullopt) {
    Import imp;
    imp.specifier = analysis.names.copy(specifier);
    imp.kind = kind;
    imp.imported_name = analysis.names.copy(name);
    imp.binding = binding_id;
    analysis.imports.push_back(std::move(imp));
    return analysis.imports.back();
  }
  void use(std::string name, UseKind kind = UseKind::Identifier, std::optional<uint32_t> enclosing = std::nullopt) {
    NameUse u;
    u.name = analysis.names.copy(name);
    u.kind = kind;
    u.enclosing = enclosing;
    analysis.uses.push_back(std::move(u));
  }
};

inline fs::path real_path_of(const std::string& rel) { return fs::path("/p") / rel; }

// Indexes the files under the scan root /p and builds their graph, on the
// pool when one is given.
inline ModuleGraph build_graph(std::vector<TestFile> files, WorkerPool* pool = nullptr) {
  ProjectIndex index;
  index.roots = {"/p"};
  std::vector<AnalyzedFile> analyzed;
  for (size_t i = 0; i < files.size(); ++i) {
    TestFile& t = files[i];
    AnalyzedFile a;
    a.file.rel_path = t.rel;
    a.file.real_path = real_path_of(t.rel).native();
    a.file.format = t.format;
    a.file.language = "js";
    a.file.id = static_cast<uint32_t>(i);
    a.is_entry = t.entry;
    a.is_test = t.test;
    a.analysis = std::move(t.analysis);
    index.add_file(a.file.real_path, a.file.id);
    analyzed.push_back(std::move(a));
  }
  index.finish();
  return ModuleGraph::build(std::move(analyzed), index, pool);
}

}  // namespace vrn::testing_project
