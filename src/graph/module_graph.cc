#include "graph/module_graph.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>

#include "finder/pool_parts.h"
#include "finder/worker_pool.h"
#include "graph/name_sets.h"
#include "graph/project_index.h"
#include "graph/reachability.h"
#include "lang/language.h"
#include "pipeline/analysis.h"
#include "support/fatal.h"
#include "support/memory.h"
#include "support/path.h"
#include "support/release.h"
#include "support/step_timer.h"

namespace vrn {

namespace {

constexpr size_t kMaxId = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kNoFile = std::numeric_limits<uint32_t>::max();

// Room kept after `imports` records for those that Glob imports add:
// adding a few then copies neither the imports' table nor the resolutions
// to fresh memory. Only address space until used.
size_t glob_room(size_t imports) { return imports / 16 + 1024; }

std::string bad_id(const GraphFile& file, std::string_view what, size_t position, uint32_t value) {
  return std::string(file.rel_path) + ": " + std::string(what) + " " + std::to_string(position) +
         " holds symbol id " + std::to_string(value) + " outside the file's symbols";
}

struct Task {
  std::string_view name;  // for the step times of a benchmark build
  std::function<void()> run;
};

// Runs the tasks on the pool side by side and waits, or one after another
// without a pool. Each task must write only what no other one reads.
void side_by_side(WorkerPool* pool, std::span<const Task> tasks) {
  auto run = [&](size_t i) {
    StepTimer timer("velko::graph");
    tasks[i].run();
    timer.step(tasks[i].name, StepThreads::One);
  };
  if (pool == nullptr) {
    for (size_t i = 0; i < tasks.size(); ++i) run(i);
    return;
  }
  pool->for_each_index(tasks.size(), run);
}
void side_by_side(WorkerPool* pool, std::initializer_list<Task> tasks) {
  side_by_side(pool, std::span<const Task>(tasks.begin(), tasks.size()));
}

// Rebases file `f`'s records in place to the run-wide numbering, whose
// symbols start at `base`, and fills in its GraphFile. Returns the message
// for the first id that breaks the file's invariants, if any, before
// changing anything further.
std::optional<std::string> rebase_file(AnalyzedFile& a, uint32_t f, uint32_t base) {
  FileAnalysis& an = a.analysis;
  GraphFile& file = a.file;
  const size_t count = an.symbols.size();
  // A per-file symbol id moved to the run-wide numbering, after checking it
  // names a symbol of the same file.
  std::optional<std::string> error;
  auto rebase = [&](OptionalId* id, std::string_view what, size_t position) {
    if (!*id) return true;
    if (**id >= count) {
      error = bad_id(file, what, position, **id);
      return false;
    }
    **id += base;
    return true;
  };

  for (size_t i = 0; i < count; ++i) {
    if (!rebase(&an.symbols[i].parent, "parent of symbol", i)) return error;
  }
  for (size_t i = 0; i < an.imports.size(); ++i) {
    if (!rebase(&an.imports[i].binding, "binding of import", i)) return error;
  }
  for (size_t i = 0; i < an.uses.size(); ++i) {
    NameUse& use = an.uses[i];
    if (!rebase(&use.enclosing, "enclosing symbol of use", i)) return error;
  }
  for (size_t i = 0; i < an.extra_exports.size(); ++i) {
    OptionalId symbol = an.extra_exports[i].symbol;
    if (!rebase(&symbol, "symbol of extra export name", i)) return error;
    an.extra_exports[i].symbol = *symbol;
  }
  file.id = f;
  file.is_entry = a.is_entry;
  file.is_test = a.is_test;
  file.dynamic = an.dynamic;
  file.unparsed = an.unparsed;
  return std::nullopt;
}

// Step 1: joins the files' records, rebasing per-file symbol ids. The
// records stay in the lists each analysis made: the joined lists hold them
// part by part. Files are rebased in parts on the pool; a broken id ends
// the run with the message for the first one in file order, as a join file
// after file would. What is left of the input is for the caller to free.
void join(std::vector<AnalyzedFile>& input, WorkerPool* pool, ModuleGraph* g) {
  if (input.size() > kMaxId) fatal("more files than file ids");
  const size_t file_count = input.size();
  std::vector<uint32_t> bases(file_count);
  size_t symbols = 0, imports = 0;
  for (size_t fi = 0; fi < file_count; ++fi) {
    bases[fi] = static_cast<uint32_t>(symbols);
    symbols += input[fi].analysis.symbols.size();
    imports += input[fi].analysis.imports.size();
    if (symbols > kMaxId) fatal("more symbols than symbol ids");
  }

  constexpr size_t kFiles = 256;
  std::vector<std::optional<std::string>> errors(part_count(pool, file_count, kFiles));  // per part
  for_each_part(pool, file_count, kFiles, [&](size_t part, size_t begin, size_t end) {
    for (size_t fi = begin; fi < end; ++fi) {
      if (auto error = rebase_file(input[fi], static_cast<uint32_t>(fi), bases[fi])) {
        errors[part] = std::move(error);
        return;
      }
    }
  });
  for (const auto& error : errors) {
    if (error) fatal(*error);
  }

  size_t extra_exports = 0;
  for (const AnalyzedFile& a : input) extra_exports += a.analysis.extra_exports.size();
  if (extra_exports != 0) {
    g->extra_exports.reserve(extra_exports);
    for (const AnalyzedFile& a : input) {
      g->extra_exports.insert(g->extra_exports.end(), a.analysis.extra_exports.begin(), a.analysis.extra_exports.end());
    }
    auto by_symbol = [](const ExtraExport& a, const ExtraExport& b) { return a.symbol < b.symbol; };
    if (!std::is_sorted(g->extra_exports.begin(), g->extra_exports.end(), by_symbol))
      std::stable_sort(g->extra_exports.begin(), g->extra_exports.end(), by_symbol);
  }

  // The lists of one kind are joined side by side with the others, the
  // tables that index them written in parts of the files after.
  std::vector<std::vector<Symbol>*> symbol_parts(file_count);
  std::vector<std::vector<Import>*> import_parts(file_count);
  std::vector<std::vector<NameUse>*> use_parts(file_count);
  for (size_t fi = 0; fi < file_count; ++fi) {
    symbol_parts[fi] = &input[fi].analysis.symbols;
    import_parts[fi] = &input[fi].analysis.imports;
    use_parts[fi] = &input[fi].analysis.uses;
  }
  side_by_side(pool, {
      {"join files", [&] {
         resize_populated(&g->files, file_count);
         g->file_symbols.resize(file_count);
         g->names.resize(file_count);
       }},
      {"join symbols", [&] {
         g->symbols.reserve(file_count, symbols);
         g->symbols.add_parts_unindexed(symbol_parts);
       }},
      {"join imports", [&] {
         // One part more for the files that Glob imports match.
         g->imports.reserve(file_count + 1, imports + glob_room(imports));
         g->imports.add_parts_unindexed(import_parts);
         // Each import unresolved until the next step resolves it.
         g->resolutions.reserve(imports + glob_room(imports));
         resize_populated(&g->resolutions, imports);
       }},
      {"join uses", [&] {
         g->uses.reserve(file_count, 0);
         g->uses.add_parts_unindexed(use_parts);
       }},
  });
  for_each_part(pool, file_count, kFiles, [&](size_t, size_t begin, size_t end) {
    for (size_t fi = begin; fi < end; ++fi) {
      g->files[fi] = std::move(input[fi].file);
      const uint32_t last = fi + 1 < file_count ? bases[fi + 1] : static_cast<uint32_t>(symbols);
      g->file_symbols[fi] = {bases[fi], last};
      g->names[fi] = std::move(input[fi].analysis.names);
    }
    g->symbols.index_parts(begin, end);
    g->imports.index_parts(begin, end);
  });
}

// The resolutions of the specifiers imported from one directory by files
// of one language. Files sit beside the others of their directory, and
// import the same specifiers over and over (a third to a half of all
// imports repeat one made in the same directory): those are answered here
// from a small table in the cache, not by the index's large tables.
class DirectoryResolutions {
 public:
  // Forgets what the last directory resolved, when `dir` or `language`
  // differ from its. Without a directory nothing is kept.
  void enter(std::optional<std::string_view> dir, const Language* language) {
    if (!dir) {
      language_ = nullptr;
      return;
    }
    if (language == language_ && *dir == dir_) return;
    dir_ = *dir;
    language_ = language;
    if (++generation_ == 0) {
      for (Slot& slot : slots_) slot.generation = 0;
      generation_ = 1;
    }
    used_ = 0;
  }
  // The resolution of `specifier` from the directory, resolved by
  // `resolve()` the first time.
  template <typename Resolve>
  OptionalId find(std::string_view specifier, const Resolve& resolve) {
    if (!language_) return resolve();
    const size_t mask = kSlots - 1;
    for (size_t i = std::hash<std::string_view>()(specifier) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.generation != generation_) {
        const OptionalId id = resolve();
        // At most half full, so probe runs stay short; past that, resolved each time.
        if (used_ * 2 < kSlots) {
          slot = {specifier, id, generation_};
          ++used_;
        }
        return id;
      }
      if (slot.specifier == specifier) return slot.id;
    }
  }

 private:
  struct Slot {
    std::string_view specifier;
    OptionalId id;
    uint32_t generation = 0;
  };
  static constexpr size_t kSlots = 1024;
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  std::string_view dir_;
  const Language* language_ = nullptr;
  uint32_t generation_ = 0;
  size_t used_ = 0;
};

bool resolvable(ImportKind kind) {
  switch (kind) {
    case ImportKind::Named:
    case ImportKind::Default:
    case ImportKind::Namespace:
    case ImportKind::StarReexport:
    case ImportKind::Bare:
      return true;
    case ImportKind::Dynamic:
    case ImportKind::Glob:
      return false;
  }
  return false;
}

// Steps 2 and 3: every import rewritten and resolved by its file's
// Language; Glob imports expanded into one Namespace record per file.
// Imports are independent of one another, so they are resolved and
// expanded on the pool; ids are checked afterwards in import order, so a
// fault is reported the same way on every run.
void resolve_imports(const ProjectIndex& index, WorkerPool* pool, ModuleGraph* g) {
  const size_t file_count = g->files.size();
  auto bad_file_id = [&](uint32_t id, const GraphFile& importer) {
    fatal(importer.rel_path + ": an import resolved to file id " + std::to_string(id) + " of " +
          std::to_string(file_count));
  };

  const size_t direct = g->imports.size();
  // Sized by the join, each unresolved: fresh memory is backed slowly
  // while the records are being freed beside this step.
  if (g->resolutions.size() != direct) fatal("resolutions not sized for the imports");
  constexpr size_t kChunk = 2048;
  // Per part: the files each Glob import matches, in import order, the
  // specifiers rewriting made, and the first import resolved to an id that
  // is no file's.
  struct Expanded {
    size_t import;
    uint32_t importer;
    std::vector<uint32_t> files;
  };
  std::vector<std::vector<Expanded>> globs(part_count(pool, direct, kChunk));
  std::vector<NameText> rewritten(globs.size());
  std::vector<size_t> first_bad(globs.size(), direct);
  // Parts begin where a directory's imports begin, so that each directory's
  // specifiers are resolved in one part: one whose imports would all be of
  // one directory begins where it would.
  const ImportFiles import_files(*g);
  auto directory_start = [&](size_t i) {
    if (i == 0 || i >= direct) return std::min(i, direct);
    ImportFiles::Walk files = import_files.walk(i - 1);
    uint32_t last = files.of(i - 1);
    const std::optional<std::string_view> dir = path_parent(g->files[last].real_path);
    for (size_t j = i; j < std::min(direct, i + kChunk); ++j) {
      const uint32_t f = files.of(j);
      if (f != last && path_parent(g->files[f].real_path) != dir) return j;
      last = f;
    }
    return i;
  };
  for_each_part(pool, direct, kChunk, [&](size_t part, size_t nominal_begin, size_t nominal_end) {
    const size_t begin = directory_start(nominal_begin), end = directory_start(nominal_end);
    DirectoryResolutions resolved;
    ImportFiles::Walk files = import_files.walk(begin);
    uint32_t last_file = kNoFile;
    const Language* language = nullptr;
    std::span<Import> records;  // of last_file, the first at file_start
    size_t file_start = 0;
    for (size_t i = begin; i < end; ++i) {
      const uint32_t file = files.of(i);
      const GraphFile& importer = g->files[file];
      if (file != last_file) {
        last_file = file;
        language = language_for_format(importer.format);
        resolved.enter(path_parent(importer.real_path), language);
        records = g->imports.part(file);
        file_start = g->imports.part_start(file);
      }
      Import& imp = records[i - file_start];
      if (!language) continue;
      language->rewrite_import(imp, importer.real_path, index, rewritten[part]);
      if (resolvable(imp.kind)) {
        const OptionalId id = resolved.find(
            imp.specifier, [&] { return OptionalId(language->resolve(imp.specifier, importer.real_path, index)); });
        if (id && *id >= file_count && first_bad[part] == direct) first_bad[part] = i;
        g->resolutions[i] = id;
      }
      if (imp.kind == ImportKind::Glob)
        globs[part].push_back({i, file, language->expand_glob(imp.specifier, importer.real_path, index)});
    }
  });
  // Parts are in import order: the first fault is reported on every run.
  for (size_t i : first_bad) {
    if (i != direct) bad_file_id(*g->resolutions[i], g->files[import_files.of(i)]);
  }
  // Kept as one, and only when rewriting made any: the list of every
  // file's names would be moved whole to make room.
  NameText made;
  for (NameText& names : rewritten) made.adopt(std::move(names));
  if (made.bytes() != 0) g->names.push_back(std::move(made));

  // Sized once, most often within the room kept for them: grown one record
  // at a time, the resolutions and the imports' table would each be copied
  // whole to fresh memory.
  size_t expanded_count = 0;
  for (const std::vector<Expanded>& part : globs) {
    for (const Expanded& glob : part) expanded_count += glob.files.size();
  }
  if (expanded_count == 0) return;
  std::vector<Import> expanded;
  expanded.reserve(expanded_count);
  g->resolutions.reserve(direct + expanded_count);
  g->imports.reserve(g->imports.part_count() + 1, direct + expanded_count);
  g->glob_importers.reserve(expanded_count);
  for (const std::vector<Expanded>& part : globs) {
    for (const Expanded& glob : part) {
      const Import& imp = g->imports[glob.import];
      for (uint32_t id : glob.files) {
        if (id == glob.importer) continue;
        if (id >= file_count) bad_file_id(id, g->files[glob.importer]);
        Import record;
        record.specifier = imp.specifier;
        record.kind = ImportKind::Namespace;
        record.position = imp.position;
        expanded.push_back(record);
        g->resolutions.push_back(id);
        g->glob_importers.push_back(glob.importer);
      }
    }
  }
  if (!expanded.empty()) g->imports.add_part(std::move(expanded));
}

}  // namespace

std::span<const ExtraExport> extra_exports_of(const ModuleGraph& graph, uint32_t id) {
  const std::vector<ExtraExport>& all = graph.extra_exports;
  auto first = std::lower_bound(all.begin(), all.end(), id, [](const ExtraExport& e, uint32_t s) { return e.symbol < s; });
  auto last = first;
  while (last != all.end() && last->symbol == id) ++last;
  return {first, last};
}

std::optional<std::string_view> import_name(const Import& import) {
  if (import.kind == ImportKind::Named) return import.imported_name;
  if (import.kind == ImportKind::Default) return std::string_view("default");
  return std::nullopt;
}

ModuleGraph ModuleGraph::build(std::vector<AnalyzedFile> files, const ProjectIndex& index, WorkerPool* pool) {
  StepTimer timer("velko::graph");
  ModuleGraph g;
  join(files, pool, &g);
  timer.step("join", StepThreads::Pool);
  // What is left of the files' records is freed on a thread of its own
  // while the graph is built (here when no thread starts): freed on the
  // pool, the frees would wait on one another for the allocator's locks.
  Releaser freeing;
  if (pool != nullptr) {
    freeing.release(std::move(files));
  } else {
    files = {};
  }
  resolve_imports(index, pool, &g);
  timer.step("resolve", StepThreads::Pool);

  // Steps 4 to 6 and the parts of the reach index read the resolved
  // records and each fills a part of its own, so they run side by side.
  // The reach index gathers the importers of each name from a file (step
  // 6). The name sets of steps 4 and 5, which the graph itself does not
  // read, are merged in the last round, the names of the uses from the
  // reach index's pass over them.
  ReachIndex reach;
  ReachIndexParts reach_parts = reach_index_parts(g, &reach);
  NameSetParts name_parts = name_set_parts(&g, reach_parts.use_names);
  std::vector<Task> tasks;
  for (auto& part : reach_parts.first) tasks.push_back({"reach index", std::move(part)});
  for (auto& part : name_parts.first) tasks.push_back({"name sets", std::move(part)});
  side_by_side(pool, tasks);
  timer.step("indexes", StepThreads::Pool);
  reach_parts.between();
  timer.step("reach index sums", StepThreads::One);

  // 7. Files, which read only the file imports, once the reach index is
  // whole, the two modes side by side, beside the sorting of the importers
  // by name.
  tasks.clear();
  for (auto& part : reach_parts.second) tasks.push_back({"reach index, second round", std::move(part)});
  side_by_side(pool, tasks);
  reach_parts.sized();
  tasks.clear();
  tasks.push_back({"reachable files", [&] { g.files_reachable_all = reach_files(g, ReachMode::All, reach); }});
  tasks.push_back({"reachable files", [&] { g.files_reachable_prod = reach_files(g, ReachMode::Production, reach); }});
  for (auto& part : reach_parts.third) tasks.push_back({"reach index, third round", std::move(part)});
  side_by_side(pool, tasks);
  // Only the file walks read the file imports.
  reach.file_imports = {};
  timer.step("reach files", StepThreads::Pool);
  const IdSet& in_all = g.files_reachable_all;
  const IdSet& in_prod = g.files_reachable_prod;

  // The starts of the symbol walks, in parts of the files side by side.
  constexpr uint32_t kStartParts = 32;
  const uint32_t file_count = static_cast<uint32_t>(g.files.size());
  const uint32_t files_per_part = (file_count + kStartParts - 1) / kStartParts;
  auto part_begin = [&](uint32_t p) { return std::min(file_count, p * files_per_part); };
  auto part_end = [&](uint32_t p) { return std::min(file_count, part_begin(p) + files_per_part); };
  const std::vector<uint8_t> whole_all = whole_import_targets(g, ReachMode::All, reach);
  const std::vector<uint8_t> whole_prod = whole_import_targets(g, ReachMode::Production, reach);
  std::vector<std::vector<uint32_t>> starts_all(kStartParts), starts_prod(kStartParts);
  // 11, found beside the starts: the names imported from each file by
  // reachable files, per part of the files, placed in the last round. The
  // importer lists hold every resolved import of a name: a name is imported
  // by reachable files when one of its importers is reachable. The names
  // that decide the walks' starts come from the same lists: in All they are
  // the imported names, in Production those imported by files that are not
  // tests. A name is kept as the place of its first importer entry, four
  // bytes where a view takes sixteen: the parts are alive beside the sets
  // they are placed in.
  std::vector<std::vector<uint32_t>> names_all(kStartParts), names_prod(kStartParts);
  g.imported_all.size_files(file_count);
  g.imported_prod.size_files(file_count);
  tasks.clear();
  for (uint32_t p = 0; p < kStartParts; ++p) {
    tasks.push_back({"symbol walk starts", [&, p] {
                       std::vector<uint32_t>& all = names_all[p];
                       std::vector<uint32_t>& prod = names_prod[p];
                       std::vector<std::string_view> all_walk, prod_walk;
                       for (uint32_t f = part_begin(p); f < part_end(p); ++f) {
                         const size_t prod_first = prod.size();
                         all_walk.clear();
                         prod_walk.clear();
                         const std::span<const ImportersByName::Entry> entries = reach.importers.of(f);
                         const uint32_t first_entry = reach.importers.start[f];
                         for (size_t k = 0; k < entries.size();) {
                           const std::string_view name = reach.importers.name(entries[k]);
                           bool in_a = false, in_p = false, in_p_walk = false;
                           size_t j = k;
                           for (; j < entries.size() && reach.importers.name(entries[j]) == name; ++j) {
                             const uint32_t from = entries[j].from;
                             const bool reached_all = in_all.contains(from), reached_prod = in_prod.contains(from);
                             in_a = in_a || reached_all;
                             in_p = in_p || (reached_all && reached_prod);
                             in_p_walk = in_p_walk || (reached_prod && !reach.test_file[from]);
                           }
                           if (in_a) {
                             all.push_back(first_entry + static_cast<uint32_t>(k));
                             all_walk.push_back(name);
                           }
                           if (in_p) prod.push_back(first_entry + static_cast<uint32_t>(k));
                           if (in_p_walk) prod_walk.push_back(name);
                           k = j;
                         }
                         g.imported_all.count(f, static_cast<uint32_t>(all_walk.size()));
                         g.imported_prod.count(f, static_cast<uint32_t>(prod.size() - prod_first));
                         if (in_all.contains(f)) {
                           file_walk_starts(g, ReachMode::All, reach, whole_all, f, all_walk, &starts_all[p]);
                         }
                         if (in_prod.contains(f)) {
                           file_walk_starts(g, ReachMode::Production, reach, whole_prod, f, prod_walk, &starts_prod[p]);
                         }
                       }
                     }});
  }
  side_by_side(pool, tasks);
  // Only the starts read the file edges and the whole imports: gone before
  // the walks' queues and sets are made.
  reach.file_edges = {};
  reach.whole_imports = {};
  timer.step("symbol walk starts", StepThreads::Pool);

  // Steps 8 to 11 read the reachable files and fill parts of their own,
  // the longest first: the walks, then the imported names, sized and placed
  // part after part for each mode.
  // The sets view the importers' text, which the graph keeps.
  auto place_imported = [&](FileNameSet* set, std::vector<std::vector<uint32_t>>& names) {
    set->sum(reach.importers.text.data());
    for (uint32_t p = 0; p < kStartParts; ++p) {
      // A part's names lie together, file after file.
      FileNameSet::Place* at = set->names_of(part_begin(p), part_end(p)).data();
      for (uint32_t k : names[p]) {
        const ImportersByName::Entry& entry = reach.importers.entries[k];
        *at++ = {entry.offset, entry.length};
      }
      std::vector<uint32_t>().swap(names[p]);
    }
  };
  tasks = {
      // 9. Symbols.
      {"reachable symbols all", [&] { g.symbols_reachable_all = reach_symbols_from(reach, starts_all); }},
      {"reachable symbols prod", [&] { g.symbols_reachable_prod = reach_symbols_from(reach, starts_prod); }},
      // 11. Names imported by reachable files.
      {"imported names", [&] { place_imported(&g.imported_all, names_all); }},
      {"imported names", [&] { place_imported(&g.imported_prod, names_prod); }},
      {"namespace targets", [&] {
         // 8. Files imported whole by a file reachable in All: the walk's
         // own targets of whole imports.
         for (uint32_t f = 0; f < file_count; ++f) {
           if (whole_all[f]) g.namespace_targets.insert(f);
         }
       }},
  };
  for (auto& part : name_parts.second) tasks.push_back({"name sets merged", std::move(part)});
  // 10. Import bindings their own file references, found in parts of the
  // files.
  std::vector<std::vector<uint32_t>> used_imports(kStartParts);
  for (uint32_t p = 0; p < kStartParts; ++p) {
    tasks.push_back({"used imports", [&, p] {
                       for (uint32_t f = part_begin(p); f < part_end(p); ++f) {
                         auto id = static_cast<uint32_t>(g.symbols.part_start(f));
                         for (const Symbol& s : g.symbols.part(f)) {
                           if (s.kind == SymbolKind::Import && s.refs != 0) used_imports[p].push_back(id);
                           ++id;
                         }
                       }
                     }});
  }
  side_by_side(pool, tasks);
  g.used_imports.reserve(g.symbols.size());
  for (const std::vector<uint32_t>& part : used_imports) {
    for (uint32_t id : part) g.used_imports.insert(id);
  }
  timer.step("reach symbols", StepThreads::Pool);
  // What the imported names view stays with the graph.
  g.importers_by_name = std::move(reach.importers);
  return g;
}

}  // namespace vrn
