// One analysis run: discover, load, number, scan entries, index, analyse,
// mark framework globals, build the graph, collect findings, summarise, and
// merge Rust diagnostics.
#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "cli/settings.h"
#include "entry/entry_scan.h"
#include "finder/worker_pool.h"
#include "graph/findings.h"
#include "graph/project_index.h"
#include "graph/summary.h"
#include "pipeline/analysis.h"
#include "pipeline/load_file.h"
#include "rustc/rust_diagnostics.h"
#include "rustc/rust_merge.h"
#include "rustc/rust_sources.h"
#include "support/fatal.h"
#include "support/path.h"

namespace vrn {

namespace {

std::vector<fs::path> canonical_scan_roots(const std::vector<fs::path>& paths) {
  std::vector<fs::path> typed = paths;
  if (typed.empty()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    typed.push_back(ec ? fs::path(".") : cwd);
  }
  std::vector<fs::path> roots;
  for (const fs::path& p : typed) {
    std::error_code ec;
    fs::path root = fs::canonical(p, ec);
    if (ec) root = p;
    if (fs::is_regular_file(root, ec) && root.has_parent_path()) root = root.parent_path();
    roots.push_back(std::move(root));
  }
  return roots;
}

FindOptions discovery_options(const Settings& settings) {
  FindOptions options;
  options.max_size = settings.max_size;
  options.roots = settings.paths.empty() ? std::vector<fs::path>{"."} : settings.paths;
  if (!settings.formats.empty()) {
    options.formats = settings.formats;
  } else {
    for (std::string_view f : supported_formats()) options.formats.emplace_back(f);
  }
  options.ignore = settings.ignore;
  options.format_extensions = settings.formats_exts;
  options.follow_symlinks = settings.follow_symlinks;
  options.no_gitignore = settings.no_gitignore;
  return options;
}

// Sets FRAMEWORK_GLOBAL on the declarations a framework in force supplies.
void mark_framework_globals(const EntryScan& scan, const std::vector<GraphFile>& files,
                            std::vector<FileAnalysis>* analyses) {
  bool any = std::any_of(scan.active.begin(), scan.active.end(),
                         [](const ActiveFramework& f) { return f.supplies_globals(); });
  if (!any) return;
  std::vector<const ActiveFramework*> applying;
  for (const GraphFile& file : files) {
    applying.clear();
    fs::path dir = file.real_path.parent_path();
    while (true) {
      auto it = scan.frameworks_by_dir.find(dir);
      if (it != scan.frameworks_by_dir.end()) {
        for (size_t i : it->second) {
          if (scan.active[i].supplies_globals()) applying.push_back(&scan.active[i]);
        }
      }
      if (!dir.has_relative_path()) break;
      dir = dir.parent_path();
    }
    if (applying.empty()) continue;
    for (Symbol& symbol : (*analyses)[file.id].symbols) {
      if (symbol.kind == SymbolKind::Import) continue;
      auto supplies = [&](std::string_view name) {
        return std::any_of(applying.begin(), applying.end(),
                           [&](const ActiveFramework* f) { return f->is_global(file.real_path, name); });
      };
      if (supplies(symbol.name) || (symbol.export_name && supplies(*symbol.export_name))) {
        symbol.flags |= SymbolFlags::FRAMEWORK_GLOBAL;
      }
    }
  }
}

}  // namespace

AnalysisResult analyze_project(const Settings& settings) {
  // 1-2. Scan roots and discovery.
  const std::vector<fs::path> roots = canonical_scan_roots(settings.paths);
  std::vector<SourceFile> sources = discover(discovery_options(settings));

  // 3-5. Load on the pool, then order by relative path.
  std::unique_ptr<WorkerPool> pool = build_pool(settings.workers);
  std::vector<std::optional<LoadedFile>> loaded_or_not =
      pool->map(std::move(sources), [&](SourceFile&& source) { return load_file(std::move(source), roots); });
  std::vector<LoadedFile> loaded;
  loaded.reserve(loaded_or_not.size());
  for (auto& f : loaded_or_not) {
    if (f) loaded.push_back(std::move(*f));
  }
  loaded_or_not.clear();
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const LoadedFile& a, const LoadedFile& b) { return a.rel_path < b.rel_path; });

  // 6. Number.
  std::vector<GraphFile> files;
  files.reserve(loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    LoadedFile& f = loaded[i];
    GraphFile g;
    g.rel_path = f.rel_path;
    g.real_path = std::move(f.real_path);  // the loaded file needs it no more
    g.format = f.format;
    g.language = std::string(f.language->name());
    g.file_flags = f.file_flags;
    g.id = static_cast<uint32_t>(i);
    g.lines = f.lines;
    g.is_entry = f.is_script;
    files.push_back(std::move(g));
  }

  // 7. Entry scan.
  EntryScan scan = scan_entries(files, roots, settings.entry, settings.frameworks);

  // 8. Project index. Only the graph reads it, and the analysis does not
  // read `files`: it is built on a thread of its own while the pool
  // analyses the files.
  ProjectIndex index;
  auto build_index = [&](WorkerPool* config_pool) {
    index.roots = roots;
    for (const GraphFile& f : files) index.add_file(f.real_path, f.id);
    index.aliases = load_project_configs(files, roots, config_pool, &index.config_files);
    sort_aliases(&index.aliases);
    // Lent to the languages and handed back, not copied.
    std::vector<fs::path> real_paths;
    real_paths.reserve(files.size());
    for (GraphFile& f : files) real_paths.push_back(std::move(f.real_path));
    std::vector<fs::path> source_roots;
    for (const Language* language : LANGUAGES) {
      for (fs::path& p : language->source_roots(real_paths)) source_roots.push_back(std::move(p));
    }
    for (size_t i = 0; i < files.size(); ++i) files[i].real_path = std::move(real_paths[i]);
    std::sort(source_roots.begin(), source_roots.end(), PathLess());
    source_roots.erase(std::unique(source_roots.begin(), source_roots.end(), PathEq()), source_roots.end());
    index.source_roots = std::move(source_roots);
    index.finish();
  };
  std::thread indexer;
  struct JoinAtExit {
    std::thread& thread;
    ~JoinAtExit() {
      if (thread.joinable()) thread.join();
    }
  } join_indexer{indexer};
  try {
    indexer = std::thread([&] {
      // An exception cannot reach the caller from here.
      try {
        build_index(nullptr);
      } catch (const std::exception& e) {
        fatal(std::string("building the project index failed: ") + e.what());
      }
    });
  } catch (const std::system_error&) {
    build_index(pool.get());  // no thread to spare: before the analysis
  }

  // 9. Analyse on the pool, in file order.
  std::vector<size_t> ids(loaded.size());
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = i;
  std::vector<FileAnalysis> analyses = pool->map(ids, [&](size_t i) {
    const LoadedFile& f = loaded[i];
    if (!f.text) {
      FileAnalysis unparsed;
      unparsed.unparsed = true;
      return unparsed;
    }
    return f.language->analyze(AnalyzeInput{f.format, f.rel_path, *f.text, static_cast<uint32_t>(i)});
  });
  if (indexer.joinable()) indexer.join();  // the index is read from here on

  // 10. Framework globals.
  mark_framework_globals(scan, files, &analyses);

  // 11. Total lines.
  uint32_t total_lines = 0;
  for (const GraphFile& f : files) total_lines += f.lines;

  // 12-13. The graph.
  std::vector<AnalyzedFile> analyzed;
  analyzed.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    AnalyzedFile a;
    a.is_entry = files[i].is_entry || scan.entries.count(static_cast<uint32_t>(i)) != 0;
    a.is_test = scan.tests.count(static_cast<uint32_t>(i)) != 0;
    a.file = std::move(files[i]);
    a.analysis = std::move(analyses[i]);
    analyzed.push_back(std::move(a));
  }
  files.clear();
  analyses.clear();
  loaded.clear();
  AnalysisResult result;
  result.graph = ModuleGraph::build(std::move(analyzed), index, pool.get());

  // 14-15. Findings and summary.
  result.findings = collect_findings(result.graph, settings, pool.get());
  result.summary = compute_summary(result.findings, result.graph, static_cast<uint32_t>(scan.entries.size()),
                                   total_lines, pool.get());

  // 16. Rust diagnostics. Text from standard input names its files
  // relative to the first scan root.
  if (settings.rust_diagnostics) {
    const RustDiagnosticsInput& input = *settings.rust_diagnostics;
    fs::path base_dir = input.base_dir ? *input.base_dir : roots.empty() ? fs::path(".") : roots.front();
    std::vector<Finding> rust = read_rust_diagnostics(input.text, roots, base_dir, settings.include_tests);
    RustSourceCount count = count_rust_sources(roots, settings.no_gitignore);
    merge_rust_findings(&result.findings, &result.summary, std::move(rust), count.files, count.lines);
  }

  // 17. Frameworks in force.
  for (const auto& [name, dir] : scan.frameworks) {
    result.frameworks.push_back({name, relative_path(dir, roots)});
  }
  return result;
}

}  // namespace vrn
