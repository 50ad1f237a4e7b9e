// One analysis run: discover, number the files by path, read and analyse
// them while the entry scan and the project index are made beside, mark
// framework globals, build the graph, collect findings, summarise, and
// merge Rust diagnostics.
#include <algorithm>
#include <atomic>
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
#include "pipeline/project_file_names.h"
#include "rustc/rust_diagnostics.h"
#include "rustc/rust_merge.h"
#include "rustc/rust_sources.h"
#include "support/file.h"
#include "support/out_of_memory.h"
#include "support/path.h"
#include "support/per_thread.h"
#include "support/project_file.h"
#include "support/release.h"
#include "support/step_timer.h"

namespace vrn {

namespace {

std::vector<fs::path> canonical_scan_roots(const std::vector<fs::path>& paths) {
  std::vector<fs::path> typed = paths;
  if (typed.empty()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    throw_if_out_of_memory(ec);
    typed.push_back(ec ? fs::path(".") : cwd);
  }
  std::vector<fs::path> roots;
  for (const fs::path& p : typed) {
    std::error_code ec;
    fs::path root = fs::canonical(p, ec);
    throw_if_out_of_memory(ec);
    if (ec) root = p;
    if (fs::is_regular_file(root, ec) && root.has_parent_path()) root = root.parent_path();
    throw_if_out_of_memory(ec);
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

// The graph's records of the discovered files of an analysed language,
// numbered in the order of their relative paths by bytes (equal paths keep
// their discovery order), and their languages.
struct ListedFiles {
  std::vector<GraphFile> files;
  std::vector<const Language*> languages;
};

// Whether the files stand in the order of their relative paths by bytes.
// Discovery's order (component by component) most often is that order,
// and then sorting would move nothing.
bool in_rel_path_order(const std::vector<GraphFile>& files, WorkerPool* pool) {
  std::atomic<bool> sorted{true};
  for_each_part(pool, files.size(), kFilesPerPart, [&](size_t, size_t begin, size_t end) {
    // Each part checks the pair across its first bound too.
    for (size_t i = std::max<size_t>(begin, 1); i < end; ++i) {
      if (files[i].rel_path < files[i - 1].rel_path) {
        sorted.store(false, std::memory_order_relaxed);
        return;
      }
    }
  });
  return sorted.load();
}

// Puts the files in the order of their relative paths, stably, and
// numbers them again. Only small keys move while sorting.
void sort_by_rel_path(ListedFiles* listed, WorkerPool* pool) {
  struct Key {
    std::string_view rel_path;
    uint32_t position;
  };
  const size_t count = listed->files.size();
  std::vector<Key> keys(count);
  for (size_t i = 0; i < count; ++i) keys[i] = {listed->files[i].rel_path, static_cast<uint32_t>(i)};
  stable_sort_parts(pool, &keys, [](const Key& a, const Key& b) { return a.rel_path < b.rel_path; });
  ListedFiles sorted;
  resize_backed(&sorted.files, count, pool);
  sorted.languages.resize(count);
  for_each_part(pool, count, kFilesPerPart, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      sorted.files[i] = std::move(listed->files[keys[i].position]);
      sorted.files[i].id = static_cast<uint32_t>(i);
      sorted.languages[i] = listed->languages[keys[i].position];
    }
  });
  *listed = std::move(sorted);
}

// What each discovered file's path tells (its language, relative path and
// flags), in parts on the pool: each part counts the files it keeps, then
// writes their records straight into their places. Then the order of
// relative paths, which numbers the files before any is read.
ListedFiles list_files(std::vector<SourceFile>& sources, const std::vector<fs::path>& roots, WorkerPool* pool) {
  const size_t count = sources.size();
  std::vector<const Language*> language_of(count);
  std::vector<size_t> first(part_count(pool, count, kFilesPerPart) + 1, 0);  // each part's first record
  for_each_part(pool, count, kFilesPerPart, [&](size_t part, size_t begin, size_t end) {
    size_t kept = 0;
    for (size_t i = begin; i < end; ++i) {
      language_of[i] = language_for_format(sources[i].format);
      kept += language_of[i] != nullptr;
    }
    first[part + 1] = kept;
  });
  for (size_t p = 1; p < first.size(); ++p) first[p] += first[p - 1];

  ListedFiles listed;
  resize_backed(&listed.files, first.back(), pool);
  listed.languages.resize(first.back());
  for_each_part(pool, count, kFilesPerPart, [&](size_t part, size_t begin, size_t end) {
    size_t at = first[part];
    for (size_t i = begin; i < end; ++i) {
      if (language_of[i] == nullptr) continue;
      listed.files[at] = list_file(std::move(sources[i]), *language_of[i], roots);
      listed.files[at].id = static_cast<uint32_t>(at);
      listed.languages[at] = language_of[i];
      ++at;
    }
  });
  if (!in_rel_path_order(listed.files, pool)) sort_by_rel_path(&listed, pool);
  return listed;
}

// What reading a file told, beside its analysis.
struct ReadFacts {
  uint32_t lines = 0;
  bool is_script = false;
  bool found = false;  // false: it vanished since discovery, and leaves the run
  int error = 0;       // the errno of a file that is there but cannot be read
};

// Files that vanished leave the run as if never listed: the later files'
// ids close up.
void drop_vanished_files(std::vector<GraphFile>* files, std::vector<AnalyzedFile>* analyzed,
                         std::vector<ReadFacts>* facts) {
  size_t kept = 0;
  for (size_t i = 0; i < files->size(); ++i) {
    if (!(*facts)[i].found) continue;
    const auto id = static_cast<uint32_t>(kept);
    if (kept != i) {
      (*files)[kept] = std::move((*files)[i]);
      (*analyzed)[kept].analysis = std::move((*analyzed)[i].analysis);
      (*facts)[kept] = (*facts)[i];
      (*files)[kept].id = id;
    }
    ++kept;
  }
  files->resize(kept);
  analyzed->resize(kept);
  facts->resize(kept);
}

// The directories discovery could not read whole, by relative path and a
// "/" ("./" for a scan root), in byte order.
std::vector<UnreadablePath> unreadable_dirs(const std::vector<UnreadableWalkPath>& dirs,
                                            const std::vector<fs::path>& roots) {
  std::vector<UnreadablePath> out;
  for (const UnreadableWalkPath& dir : dirs) {
    std::string path = relative_path(fs::path(dir.path), roots);
    path.append(path.empty() ? "./" : "/");
    out.push_back({std::move(path), dir.error});
  }
  std::sort(out.begin(), out.end(), [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
  return out;
}

// What the run learns from the files' paths alone: the entry scan and the
// project index. The files' script marks are not among them.
struct PathFacts {
  EntryScan scan;
  ProjectIndex index;
  // The project files read on the way (and the ignore files the walk
  // read) that are there but could not be read or parsed, in path order.
  std::vector<NamedProjectFile> problems;
};

// The project files that could not be read or parsed, in byte order of
// their names, leaving out those that are source files too, which are
// named among the unreadable files already: `unread_sources` holds their
// read paths, sorted.
std::vector<UnreadablePath> unusable_project_files(const std::vector<NamedProjectFile>& problems,
                                                   const std::vector<std::string_view>& unread_sources) {
  std::vector<UnreadablePath> out;
  for (const NamedProjectFile& p : problems) {
    if (std::binary_search(unread_sources.begin(), unread_sources.end(), std::string_view(p.read_path))) continue;
    out.push_back(p.shown);
  }
  // Two files of two roots may share a name: both stay.
  std::stable_sort(out.begin(), out.end(),
                   [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
  return out;
}

// Merges `more` into `paths`, both in byte order.
void merge_paths(std::vector<UnreadablePath>* paths, const std::vector<UnreadablePath>& more) {
  const size_t before = paths->size();
  paths->insert(paths->end(), more.begin(), more.end());
  std::inplace_merge(paths->begin(), paths->begin() + static_cast<std::ptrdiff_t>(before), paths->end(),
                     [](const UnreadablePath& a, const UnreadablePath& b) { return a.path < b.path; });
}

// The steps on paths alone: the project's directories, named by the walk's
// listings, so the manifests and configuration files they hold are found
// without opening a directory again; the entry scan; the configuration
// files and the project index. `detail` ends each step's line.
PathFacts learn_from_paths(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                           const Settings& settings, const WalkRecord& walked, const FoundBuildFiles* build_files,
                           WorkerPool* pool, std::string_view detail) {
  StepTimer timer("velko::pipeline");
  auto with_detail = [&](std::string text) {
    if (!detail.empty()) text.append(text.empty() ? "" : ", ").append(detail);
    return text;
  };
  PathFacts out;
  ProjectFileProblems problems;
  for (const UnreadableWalkPath& f : walked.unreadable_files) problems.cannot_read(f.path, os_error_text(f.error));
  ProjectDirs project = project_dirs(files, roots, &walked.listings, pool);
  timer.step("project dirs", StepThreads::Pool, with_detail(std::to_string(project.dirs.size()) + " directories"));
  out.scan = scan_entries(files, roots, settings.entry, settings.frameworks, project, build_files, pool, &problems);
  timer.step("entry scan", StepThreads::Pool, with_detail({}));
  ConfigFilesByDir config_files;
  std::vector<PathAlias> aliases = load_project_configs(project, pool, &config_files, &problems);
  project = ProjectDirs();
  // Through a followed link, a project file is named as the files beside
  // it are; links that are not followed lead no file into the run.
  out.problems = name_project_files(problems.take(), roots,
                                    settings.follow_symlinks ? walked.links : std::vector<std::string>());
  timer.step("project configs", StepThreads::Pool, with_detail({}));

  ProjectIndex& index = out.index;
  index.roots = roots;
  index.reserve(files.size());
  for (const GraphFile& f : files) index.add_file(f.real_path, f.id);
  for (const std::string& link : walked.links) index.add_link(link);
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
  timer.step("project index", StepThreads::One, with_detail({}));
  return out;
}

// Sets FRAMEWORK_GLOBAL on the declarations a framework in force supplies.
void mark_framework_globals(const EntryScan& scan, const std::vector<GraphFile>& files,
                            std::vector<AnalyzedFile>* analyzed) {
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
    for (Symbol& symbol : (*analyzed)[file.id].analysis.symbols) {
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
  return analyze_project(settings, given_pool, read_file_bytes);
}

AnalysisResult analyze_project(const Settings& settings, WorkerPool* given_pool, ReadBytes read_bytes) {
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
  const std::vector<UnreadablePath> unread_dirs = unreadable_dirs(walked.unreadable, roots);
  timer.step("discover", StepThreads::Pool, std::to_string(sources.size()) + " files");

  // 3-6. On the pool, what each file's path tells (its language, relative
  // path and flags); then the order of relative paths, which numbers the
  // files before any is read.
  ListedFiles listed = list_files(sources, roots, pool);
  std::vector<GraphFile>& files = listed.files;
  const std::vector<const Language*>& languages = listed.languages;
  size_t file_count = files.size();
  Releaser releaser;
  releaser.release(std::move(sources));
  timer.step("list files", StepThreads::Pool);

  // 7-8. Entry scan and project index. They need the files' paths alone,
  // so they run on a thread of their own beside the analysis; their steps
  // on the pool take its workers from the analysis for a while.
  FoundBuildFiles build_files{std::move(walked.walked_roots), std::move(walked.also_found)};
  const FoundBuildFiles* found_build_files = walk_finds_build_files ? &build_files : nullptr;
  PathFacts paths;
  auto learn = [&](std::string_view detail) {
    paths = learn_from_paths(files, roots, settings, walked, found_build_files, pool, detail);
  };
  std::thread beside;
  std::exception_ptr beside_error;  // what the thread threw, rethrown here
  struct JoinAtExit {
    std::thread& thread;
    ~JoinAtExit() {
      if (thread.joinable()) thread.join();
    }
  } join_beside{beside};
  // With one worker nothing would run side by side: the two jobs would
  // take turns on it, which only costs.
  if (pool->threads() < 2) {
    learn({});
  } else {
    try {
      beside = std::thread([&] {
        // An exception cannot leave this thread: it is kept for the join.
        try {
          learn("beside the analysis");
        } catch (...) {
          beside_error = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      learn({});  // no thread to spare: before the analysis
    }
  }
  timer.step("start path steps", StepThreads::One);

  // 9. Read and analyse on the pool, in file order, each file in one task:
  // its text is analysed while it is fresh in the cache and goes at once,
  // so the project's source is never held whole. A file that vanished
  // leaves the run below; one that cannot be read stays, unparsed. Each
  // analysis goes straight into the graph's input, which the file records
  // join after the steps on paths.
  std::vector<ReadFacts> facts;
  resize_backed(&facts, file_count, pool);
  std::vector<AnalyzedFile> analyzed;
  resize_backed(&analyzed, file_count, pool);
  std::atomic<size_t> files_read{0}, text_bytes{0};
  pool->for_each_index(file_count, [&](size_t i) {
    // A buffer per thread: no allocation or fresh pages per file.
    LoadedText& loaded = per_thread<LoadedText>();
    // Larger buffers go after their file rather than stay for the run.
    constexpr size_t kKeptBuffer = size_t{256} << 10;
    FileAnalysis& analysis = analyzed[i].analysis;
    const GraphFile& file = files[i];
    if (!load_text(file.real_path, *languages[i], &loaded, read_bytes)) return;
    facts[i] = ReadFacts{loaded.lines, loaded.is_script, true, loaded.read_error};
    if constexpr (StepTimer::kOn) {
      files_read.fetch_add(1, std::memory_order_relaxed);
      if (loaded.is_text) text_bytes.fetch_add(loaded.bytes.size(), std::memory_order_relaxed);
    }
    if (loaded.is_text) {
      // The records hold copies of their names: the text is read no more.
      analysis = languages[i]->analyze(AnalyzeInput{file.format, file.rel_path, loaded.bytes, static_cast<uint32_t>(i)});
    } else {
      analysis.unparsed = true;
    }
    if (loaded.bytes.capacity() > kKeptBuffer) std::string().swap(loaded.bytes);
  });
  // The bench reads the files and bytes read from this line.
  timer.step("load and analyse", StepThreads::Pool,
             std::to_string(files_read.load()) + " files, " + std::to_string(text_bytes.load()) + " bytes");
  if (beside.joinable()) beside.join();  // the scan and the index are read from here on
  if (beside_error) std::rethrow_exception(beside_error);
  timer.step("wait for path steps", StepThreads::One);
  if (std::any_of(facts.begin(), facts.end(), [](const ReadFacts& f) { return !f.found; })) {
    // Rare: files vanished. What was learnt from the paths took them in
    // and numbered the files with them: learnt again without them.
    drop_vanished_files(&files, &analyzed, &facts);
    file_count = files.size();
    learn("again without vanished files");
    timer.step("drop vanished files", StepThreads::Pool);
  }
  // The walk's listings are read no more.
  releaser.release(std::move(walked));
  releaser.release(std::move(build_files));
  EntryScan& scan = paths.scan;
  const ProjectIndex& index = paths.index;
  // A script mark makes an entry too: the scan went without the marks,
  // which come from the text.
  for (size_t i = 0; i < file_count; ++i) {
    if (facts[i].is_script) scan.entries.insert(static_cast<uint32_t>(i));
  }

  // 10. Framework globals.
  mark_framework_globals(scan, files, &analyzed);
  timer.step("framework globals", StepThreads::One);

  // 11. Total lines.
  uint32_t total_lines = 0;
  for (const ReadFacts& f : facts) total_lines += f.lines;

  // What could not be read, directories and files, in the order of their
  // paths: the files stand in that order.
  AnalysisResult result;
  std::vector<std::string_view> unread_sources;
  for (size_t i = 0; i < file_count; ++i) {
    if (facts[i].error == 0) continue;
    result.unreadable.push_back({files[i].rel_path, facts[i].error});
    unread_sources.push_back(files[i].real_path);
  }
  std::sort(unread_sources.begin(), unread_sources.end());
  merge_paths(&result.unreadable, unread_dirs);
  // Besides the source files, which the graph marks unparsed itself, what
  // could not be read counts among the unparsed paths: directories and
  // project files.
  std::vector<UnreadablePath> unread_other = unread_dirs;
  const std::vector<UnreadablePath> unread_project = unusable_project_files(paths.problems, unread_sources);
  merge_paths(&result.unreadable, unread_project);
  merge_paths(&unread_other, unread_project);

  // 12-13. The graph. The records left after the pairing are freed while
  // the graph is built.
  for_each_part(pool, file_count, kFilesPerPart, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      AnalyzedFile& a = analyzed[i];
      // What reading the file told joins its record.
      files[i].lines = facts[i].lines;
      files[i].is_entry = facts[i].is_script;
      a.is_entry = files[i].is_entry || scan.entries.count(static_cast<uint32_t>(i)) != 0;
      a.is_test = scan.tests.count(static_cast<uint32_t>(i)) != 0;
      a.file = std::move(files[i]);
    }
  });
  releaser.release(std::move(listed));
  timer.step("pair files", StepThreads::Pool);
  result.graph = std::make_unique<ModuleGraph>(ModuleGraph::build(std::move(analyzed), index, pool));
  timer.step("graph", StepThreads::Pool);

  // 14-15. Findings and summary.
  result.findings = collect_findings(*result.graph, settings, pool, !unread_other.empty());
  timer.step("findings", StepThreads::Pool);
  std::vector<std::string> unread_other_paths;
  for (const UnreadablePath& p : unread_other) unread_other_paths.push_back(p.path);
  result.summary = compute_summary(result.findings, *result.graph, static_cast<uint32_t>(scan.entries.size()),
                                   total_lines, pool, unread_other_paths);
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
