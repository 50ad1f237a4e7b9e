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
#include "finder/pool_parts.h"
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
#include "support/release.h"
#include "support/step_timer.h"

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

// Files are numbered and paired in parts of this many on the pool.
constexpr size_t kFilesPerPart = 1024;

// The positions of the loaded files (those present) in the order of their
// relative paths, compared by bytes; equal paths keep their discovery
// order. Only small keys move while sorting, not the records.
std::vector<uint32_t> order_by_rel_path(const std::vector<std::optional<LoadedFile>>& loaded, WorkerPool* pool) {
  struct Key {
    std::string_view rel_path;
    uint32_t position;
  };
  std::vector<Key> keys;
  keys.reserve(loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) {
    if (loaded[i]) keys.push_back({loaded[i]->rel_path, static_cast<uint32_t>(i)});
  }
  stable_sort_parts(pool, &keys, [](const Key& a, const Key& b) { return a.rel_path < b.rel_path; });
  std::vector<uint32_t> order;
  order.reserve(keys.size());
  for (const Key& k : keys) order.push_back(k.position);
  return order;
}

// The graph's record of a loaded file, which gives up its real path.
GraphFile make_graph_file(LoadedFile* f, uint32_t id) {
  GraphFile g;
  g.rel_path = f->rel_path;
  g.real_path = std::move(f->real_path);
  g.format = f->format;
  g.language = std::string(f->language->name());
  g.file_flags = f->file_flags;
  g.id = id;
  g.lines = f->lines;
  g.is_entry = f->is_script;
  return g;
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
    const fs::path real_path(file.real_path);
    fs::path dir = real_path.parent_path();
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
                           [&](const ActiveFramework* f) { return f->is_global(real_path, name); });
      };
      if (supplies(symbol.name) || (symbol.export_name && supplies(*symbol.export_name))) {
        symbol.flags |= SymbolFlags::FRAMEWORK_GLOBAL;
      }
    }
  }
}

}  // namespace

AnalysisResult analyze_project(const Settings& settings, WorkerPool* given_pool) {
  StepTimer timer("velko::pipeline");
  // 1-2. Scan roots and discovery.
  const std::vector<fs::path> roots = canonical_scan_roots(settings.paths);
  FindOptions find = discovery_options(settings);
  // The walk also finds the build and CI files for the entry scan, when it
  // walks by the same rules as the entry scan's own walk would.
  const bool walk_finds_build_files = !settings.follow_symlinks && !settings.no_gitignore;
  if (walk_finds_build_files) find.also_find = is_scanned_build_file;
  std::unique_ptr<WorkerPool> own_pool;
  WorkerPool* pool = given_pool;
  if (pool == nullptr) {
    own_pool = build_pool(settings.workers);
    pool = own_pool.get();
    timer.step("start pool", StepThreads::One, std::to_string(pool->threads()) + " threads");
  }
  // The walk runs on the pool's threads when it has enough of them.
  WalkRecord walked;
  std::vector<SourceFile> sources = discover(find, &walked, pool);
  timer.step("discover", StepThreads::Pool, std::to_string(sources.size()) + " files");

  // 3-5. Load on the pool, then order by relative path.
  std::vector<std::optional<LoadedFile>> loaded_or_not =
      pool->map(std::move(sources), [&](SourceFile&& source) { return load_file(std::move(source), roots); });
  if constexpr (StepTimer::kOn) {
    size_t count = 0, bytes = 0;
    for (const auto& f : loaded_or_not) {
      count += f.has_value();
      bytes += f && f->text ? f->text->size() : 0;
    }
    timer.step("load", StepThreads::Pool, std::to_string(count) + " files, " + std::to_string(bytes) + " bytes");
  }
  const std::vector<uint32_t> order = order_by_rel_path(loaded_or_not, pool);
  auto loaded = [&](size_t id) -> LoadedFile& { return *loaded_or_not[order[id]]; };
  const size_t file_count = order.size();
  timer.step("sort", StepThreads::Pool);

  // 6. Number. The texts move into an array of their own, which keeps each
  // until its file is analysed; a file without text keeps the mark.
  // Large arrays of records have their memory backed on the pool first:
  // fresh pages touched for the first time on one thread leave the others
  // idle.
  std::vector<GraphFile> files;
  resize_backed(&files, file_count, pool);
  std::vector<std::string> texts;
  resize_backed(&texts, file_count, pool);
  for_each_part(pool, file_count, kFilesPerPart, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      files[i] = make_graph_file(&loaded(i), static_cast<uint32_t>(i));
      if (loaded(i).text) texts[i] = std::move(*loaded(i).text);
    }
  });
  timer.step("number", StepThreads::Pool);

  // 7. Entry scan. The project's directories are named by the walk's
  // listings, so the manifests and configuration files they hold are found
  // without opening a directory again.
  ProjectDirs project = project_dirs(files, roots, &walked.listings, pool);
  timer.step("project dirs", StepThreads::Pool, std::to_string(project.dirs.size()) + " directories");
  FoundBuildFiles build_files{std::move(walked.walked_roots), std::move(walked.also_found)};
  EntryScan scan = scan_entries(files, roots, settings.entry, settings.frameworks, project,
                                walk_finds_build_files ? &build_files : nullptr, pool);
  timer.step("entry scan", StepThreads::Pool);

  // 8. Project index. Only the graph reads it, and the analysis does not
  // read `files`: it is built on a thread of its own while the pool
  // analyses the files.
  ConfigFilesByDir config_files;
  std::vector<PathAlias> aliases = load_project_configs(project, pool, &config_files);
  // The directories and the walk's listings are read no more: they go
  // before the records of the analysis take their place.
  project = ProjectDirs();
  walked = WalkRecord();
  timer.step("project configs", StepThreads::Pool);
  ProjectIndex index;
  auto build_index = [&] {
    StepTimer index_timer("velko::pipeline");
    index.roots = roots;
    for (const GraphFile& f : files) index.add_file(f.real_path, f.id);
    index.aliases = std::move(aliases);
    index.config_files = std::move(config_files);
    sort_aliases(&index.aliases);
    std::vector<std::string_view> real_paths;
    real_paths.reserve(files.size());
    for (const GraphFile& f : files) real_paths.push_back(f.real_path);
    std::vector<fs::path> source_roots;
    for (const Language* language : LANGUAGES) {
      for (fs::path& p : language->source_roots(real_paths)) source_roots.push_back(std::move(p));
    }
    std::sort(source_roots.begin(), source_roots.end(), PathLess());
    source_roots.erase(std::unique(source_roots.begin(), source_roots.end(), PathEq()), source_roots.end());
    index.source_roots = std::move(source_roots);
    index.finish();
    index_timer.step("project index", StepThreads::One, "beside the analysis");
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
        build_index();
      } catch (const std::exception& e) {
        fatal(std::string("building the project index failed: ") + e.what());
      }
    });
  } catch (const std::system_error&) {
    build_index();  // no thread to spare: before the analysis
  }
  timer.step("start index", StepThreads::One);

  // 9. Analyse on the pool, in file order.
  std::vector<size_t> ids(file_count);
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = i;
  std::vector<FileAnalysis> analyses = pool->map(ids, [&](size_t i) {
    const LoadedFile& f = loaded(i);
    if (!f.text) {
      FileAnalysis unparsed;
      unparsed.unparsed = true;
      return unparsed;
    }
    FileAnalysis analysis =
        f.language->analyze(AnalyzeInput{f.format, f.rel_path, texts[i], static_cast<uint32_t>(i)});
    // The records hold copies of their names: the text is read no more.
    std::string().swap(texts[i]);
    return analysis;
  });
  std::vector<std::string>().swap(texts);
  timer.step("analyse", StepThreads::Pool);
  if (indexer.joinable()) indexer.join();  // the index is read from here on
  timer.step("wait for index", StepThreads::One);

  // 10. Framework globals.
  mark_framework_globals(scan, files, &analyses);
  timer.step("framework globals", StepThreads::One);

  // 11. Total lines.
  uint32_t total_lines = 0;
  for (const GraphFile& f : files) total_lines += f.lines;

  // 12-13. The graph. The records left after the pairing are freed while
  // the graph is built.
  std::vector<AnalyzedFile> analyzed;
  resize_backed(&analyzed, file_count, pool);
  for_each_part(pool, file_count, kFilesPerPart, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      AnalyzedFile& a = analyzed[i];
      a.is_entry = files[i].is_entry || scan.entries.count(static_cast<uint32_t>(i)) != 0;
      a.is_test = scan.tests.count(static_cast<uint32_t>(i)) != 0;
      a.file = std::move(files[i]);
      a.analysis = std::move(analyses[i]);
    }
  });
  Releaser releaser;
  releaser.release(std::move(files));
  releaser.release(std::move(analyses));
  releaser.release(std::move(loaded_or_not));
  timer.step("pair files", StepThreads::Pool);
  AnalysisResult result;
  result.graph = std::make_unique<ModuleGraph>(ModuleGraph::build(std::move(analyzed), index, pool));
  timer.step("graph", StepThreads::Pool);

  // 14-15. Findings and summary.
  result.findings = collect_findings(*result.graph, settings, pool);
  timer.step("findings", StepThreads::Pool);
  result.summary = compute_summary(result.findings, *result.graph, static_cast<uint32_t>(scan.entries.size()),
                                   total_lines, pool);
  timer.step("summary", StepThreads::Pool);

  // 16. Rust diagnostics. Text from standard input names its files
  // relative to the first scan root.
  if (settings.rust_diagnostics) {
    const RustDiagnosticsInput& input = *settings.rust_diagnostics;
    fs::path base_dir = input.base_dir ? *input.base_dir : roots.empty() ? fs::path(".") : roots.front();
    std::vector<Finding> rust = read_rust_diagnostics(input.text, roots, base_dir, settings.include_tests, &result.finding_texts);
    RustSourceCount count = count_rust_sources(roots, settings.no_gitignore);
    merge_rust_findings(&result.findings, &result.summary, std::move(rust), count.files, count.lines);
    timer.step("rust", StepThreads::One);
  }

  // 17. Frameworks in force.
  for (const auto& [name, dir] : scan.frameworks) {
    result.frameworks.push_back({name, relative_path(dir, roots)});
  }
  return result;
}

}  // namespace vrn
