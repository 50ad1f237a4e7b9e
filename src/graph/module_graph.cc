#include "graph/module_graph.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <thread>

#include "finder/pool_parts.h"
#include "finder/worker_pool.h"
#include "graph/name_sets.h"
#include "graph/project_index.h"
#include "graph/reachability.h"
#include "lang/language.h"
#include "pipeline/analysis.h"
#include "support/fatal.h"
#include "support/memory.h"
#include "support/step_timer.h"

namespace vrn {

namespace {

constexpr size_t kMaxId = std::numeric_limits<uint32_t>::max();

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
    Symbol& s = an.symbols[i];
    if (s.id != i) return file.rel_path + ": symbol at position " + std::to_string(i) + " has id " + std::to_string(s.id);
    s.id = base + static_cast<uint32_t>(i);
    if (!rebase(&s.parent, "parent of symbol", i)) return error;
    s.file = f;
  }
  for (size_t i = 0; i < an.imports.size(); ++i) {
    Import& imp = an.imports[i];
    if (!rebase(&imp.binding, "binding of import", i)) return error;
    imp.file = f;
  }
  for (size_t i = 0; i < an.uses.size(); ++i) {
    NameUse& use = an.uses[i];
    if (!rebase(&use.enclosing, "enclosing symbol of use", i)) return error;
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

  // The lists of one kind are joined side by side with the others.
  side_by_side(pool, {
      {"join files", [&] {
         g->files.reserve(file_count);
         g->file_symbols.reserve(file_count);
         g->names.reserve(file_count);
         for (size_t fi = 0; fi < file_count; ++fi) {
           g->files.push_back(std::move(input[fi].file));
           const uint32_t end = fi + 1 < file_count ? bases[fi + 1] : static_cast<uint32_t>(symbols);
           g->file_symbols.emplace_back(bases[fi], end);
           g->names.push_back(std::move(input[fi].analysis.names));
         }
       }},
      {"join symbols", [&] {
         g->symbols.reserve(file_count, symbols);
         for (AnalyzedFile& a : input) g->symbols.add_part(std::move(a.analysis.symbols));
       }},
      {"join imports", [&] {
         // One part more for the files that Glob imports match.
         g->imports.reserve(file_count + 1, imports);
         for (AnalyzedFile& a : input) g->imports.add_part(std::move(a.analysis.imports));
       }},
      {"join uses", [&] {
         g->uses.reserve(file_count, 0);
         for (AnalyzedFile& a : input) g->uses.add_part(std::move(a.analysis.uses));
       }},
  });
}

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
  std::vector<const Language*> languages(file_count);
  for (size_t f = 0; f < file_count; ++f) languages[f] = language_for_format(g->files[f].format);
  auto checked = [&](std::optional<uint32_t> id, const GraphFile& importer) {
    if (id && *id >= file_count) {
      fatal(importer.rel_path + ": an import resolved to file id " + std::to_string(*id) + " of " +
            std::to_string(file_count));
    }
    return id;
  };

  const size_t direct = g->imports.size();
  reserve_populated(&g->resolutions, direct);
  g->resolutions.assign(direct, std::nullopt);
  constexpr size_t kChunk = 2048;
  // Per part: the files each Glob import matches, in import order, and the
  // specifiers rewriting made.
  struct Expanded {
    size_t import;
    std::vector<uint32_t> files;
  };
  std::vector<std::vector<Expanded>> globs(part_count(pool, direct, kChunk));
  std::vector<NameText> rewritten(globs.size());
  for_each_part(pool, direct, kChunk, [&](size_t part, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      Import& imp = g->imports[i];
      const Language* language = languages[imp.file];
      if (!language) continue;
      const GraphFile& importer = g->files[imp.file];
      language->rewrite_import(imp, importer.real_path, index, rewritten[part]);
      if (resolvable(imp.kind)) g->resolutions[i] = language->resolve(imp.specifier, importer.real_path, index);
      if (imp.kind == ImportKind::Glob)
        globs[part].push_back({i, language->expand_glob(imp.specifier, importer.real_path, index)});
    }
  });
  for (size_t i = 0; i < direct; ++i) checked(g->resolutions[i], g->files[g->imports[i].file]);
  for (NameText& names : rewritten) g->names.push_back(std::move(names));

  // Sized once: grown one record at a time, the resolutions and the
  // imports' table would each be copied whole to fresh memory.
  size_t expanded_count = 0;
  for (const std::vector<Expanded>& part : globs) {
    for (const auto& [i, files] : part) expanded_count += files.size();
  }
  if (expanded_count == 0) return;
  std::vector<Import> expanded;
  expanded.reserve(expanded_count);
  g->resolutions.reserve(direct + expanded_count);
  g->imports.reserve(g->imports.part_count() + 1, direct + expanded_count);
  for (const std::vector<Expanded>& part : globs) {
    for (const auto& [i, files] : part) {
      const Import& imp = g->imports[i];
      for (uint32_t id : files) {
        if (id == imp.file) continue;
        checked(id, g->files[imp.file]);
        Import record;
        record.specifier = imp.specifier;
        record.kind = ImportKind::Namespace;
        record.file = imp.file;
        record.position = imp.position;
        expanded.push_back(record);
        g->resolutions.push_back(id);
      }
    }
  }
  if (!expanded.empty()) g->imports.add_part(std::move(expanded));
}

// Hands (file, name) keys with a value on to `add(key, hash, value)` a few
// keys after hashing them and prefetching their slots with
// `prefetch(hash)`, so that several lookups into a large table wait for
// memory at once. The keys' names must stay valid until finish().
template <typename Prefetch, typename Add>
class HashedAhead {
 public:
  HashedAhead(Prefetch prefetch, Add add) : prefetch_(prefetch), add_(add) {}
  void push(FileNameView key, uint32_t value) {
    if (pushed_ - added_ == kAhead) {
      const Pending& p = pending_[added_++ % kAhead];
      add_(p.key, p.hash, p.value);
    }
    Pending& p = pending_[pushed_++ % kAhead];
    p = {key, FileNameKeys::hash(key), value};
    prefetch_(p.hash);
  }
  void finish() {
    for (; added_ < pushed_; ++added_) {
      const Pending& p = pending_[added_ % kAhead];
      add_(p.key, p.hash, p.value);
    }
  }

 private:
  struct Pending {
    FileNameView key;
    uint64_t hash = 0;
    uint32_t value = 0;
  };
  static constexpr size_t kAhead = 16;
  Prefetch prefetch_;
  Add add_;
  Pending pending_[kAhead];
  size_t pushed_ = 0, added_ = 0;
};

// The shard of the importer lists each import's key falls in, or
// kNoShard for an import that brings in no name from a file; found in
// parts on the pool, so that each shard then reads one byte per import.
constexpr uint8_t kNoShard = UINT8_MAX;
static_assert(kFileNameShards < kNoShard);
std::vector<uint8_t> importer_shards(const ModuleGraph& g, WorkerPool* pool) {
  std::vector<uint8_t> shard(g.imports.size(), kNoShard);
  for_each_part(pool, shard.size(), size_t{1} << 14, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const OptionalId to = g.resolutions[i];
      if (!to) continue;
      if (auto name = import_name(g.imports[i])) {
        shard[i] = static_cast<uint8_t>(file_name_shard(FileNameKeys::hash(FileNameView{*to, *name})));
      }
    }
  });
  return shard;
}

// Step 6, one shard of it: every importer of a name from a file, reachable
// or not, for the keys of shard `s`.
void index_importers(ModuleGraph* g, const std::vector<uint8_t>& shard_of, size_t s) {
  FileNameLists& lists = g->importers_by_name.shard(s);
  HashedAhead ahead([&](uint64_t hash) { lists.prefetch(hash); },
                    [&](FileNameView key, uint64_t hash, uint32_t importer) { lists.append(key, hash, importer); });
  for (size_t i = 0; i < shard_of.size(); ++i) {
    if (shard_of[i] != s) continue;
    const Import& imp = g->imports[i];
    ahead.push(FileNameView{*g->resolutions[i], *import_name(imp)}, imp.file);
  }
  ahead.finish();
  lists.seal();
}

}  // namespace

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
  // while the graph is built: freed on the pool, the frees would wait on one
  // another for the allocator's locks.
  std::thread freeing;
  struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) thread.join();
    }
  } join_freeing{freeing};
  if (pool != nullptr) {
    freeing = std::thread([left = std::move(files)]() mutable { left = {}; });
  } else {
    files = {};
  }
  resolve_imports(index, pool, &g);
  timer.step("resolve", StepThreads::Pool);

  // Steps 4 to 6 and the parts of the reach index read the resolved
  // records and each fills a part of its own, so they run side by side;
  // the longest, the importer lists, starts first. The name sets of steps
  // 4 and 5, which the graph itself does not read, are merged in the last
  // round.
  ReachIndex reach;
  ReachIndexParts reach_parts = reach_index_parts(g, &reach);
  NameSetParts name_parts = name_set_parts(&g);
  const std::vector<uint8_t> importer_shard = importer_shards(g, pool);
  std::vector<Task> tasks;
  for (size_t s = 0; s < kFileNameShards; ++s)
    tasks.push_back({"importer lists", [&, s] { index_importers(&g, importer_shard, s); }});
  for (auto& part : name_parts.first) tasks.push_back({"name sets", std::move(part)});
  for (auto& part : reach_parts.first) tasks.push_back({"reach index", std::move(part)});
  side_by_side(pool, tasks);
  timer.step("indexes", StepThreads::Pool);
  reach_parts.between();
  timer.step("reach index sums", StepThreads::One);

  // 7. Files, which read only the file imports, once the reach index is
  // whole, the two modes side by side.
  tasks.clear();
  for (auto& part : reach_parts.second) tasks.push_back({"reach index, second round", std::move(part)});
  side_by_side(pool, tasks);
  tasks.clear();
  tasks.push_back({"reachable files", [&] { g.files_reachable_all = reach_files(g, ReachMode::All, reach); }});
  tasks.push_back({"reachable files", [&] { g.files_reachable_prod = reach_files(g, ReachMode::Production, reach); }});
  side_by_side(pool, tasks);
  timer.step("reach files", StepThreads::Pool);
  const IdSet& in_all = g.files_reachable_all;
  const IdSet& in_prod = g.files_reachable_prod;

  // The starts of the symbol walks, in parts of the files side by side.
  constexpr uint32_t kStartParts = 32;
  const uint32_t file_count = static_cast<uint32_t>(g.files.size());
  const uint32_t files_per_part = (file_count + kStartParts - 1) / kStartParts;
  const std::vector<uint8_t> whole_all = whole_import_targets(g, ReachMode::All, reach);
  const std::vector<uint8_t> whole_prod = whole_import_targets(g, ReachMode::Production, reach);
  std::vector<std::vector<uint32_t>> starts_all(kStartParts), starts_prod(kStartParts);
  tasks.clear();
  for (uint32_t p = 0; p < kStartParts; ++p) {
    const uint32_t begin = std::min(file_count, p * files_per_part);
    const uint32_t end = std::min(file_count, begin + files_per_part);
    tasks.push_back({"symbol walk starts", [&, p, begin, end] {
                       symbol_walk_starts(g, ReachMode::All, reach, whole_all, begin, end, &starts_all[p]);
                       symbol_walk_starts(g, ReachMode::Production, reach, whole_prod, begin, end, &starts_prod[p]);
                     }});
  }
  side_by_side(pool, tasks);
  timer.step("symbol walk starts", StepThreads::Pool);

  // Steps 8 to 11 read the reachable files and fill parts of their own.
  // The importer lists hold every resolved import of a name: a name is
  // imported by reachable files when one of its importers is reachable.
  // Each shard of the lists fills the same shard of the sets.
  auto imported_names = [&](const IdSet& importers, size_t shard, FileNameSet* out) {
    const FileNameLists& lists = g.importers_by_name.shard(shard);
    out->reserve(lists.size());
    HashedAhead ahead([&](uint64_t hash) { out->prefetch(hash); },
                      [&](FileNameView key, uint64_t hash, uint32_t) { out->insert(key, hash); });
    for (uint32_t n = 0; n < lists.size(); ++n) {
      for (uint32_t file : lists.list(n)) {
        if (in_all.contains(file) && importers.contains(file)) {
          ahead.push(lists.key(n), 0);
          break;
        }
      }
    }
    ahead.finish();
  };
  tasks = {
      {"namespace targets", [&] {
         // 8. Files imported whole by a file reachable in All.
         for (size_t i = 0; i < g.imports.size(); ++i) {
           const Import& imp = g.imports[i];
           if ((imp.kind == ImportKind::Namespace || imp.kind == ImportKind::StarReexport) && g.resolutions[i] &&
               in_all.contains(imp.file)) {
             g.namespace_targets.insert(*g.resolutions[i]);
           }
         }
       }},
      // 9. Symbols.
      {"reachable symbols all", [&] { g.symbols_reachable_all = reach_symbols_from(reach, starts_all); }},
      {"reachable symbols prod", [&] { g.symbols_reachable_prod = reach_symbols_from(reach, starts_prod); }},
      {"used imports", [&] {
         // 10. Import bindings their own file references.
         for (const Symbol& s : g.symbols) {
           if (s.kind == SymbolKind::Import && s.refs != 0) g.used_imports.insert(s.id);
         }
       }},
  };
  // 11. Names imported by reachable files.
  for (size_t s = 0; s < kFileNameShards; ++s) {
    tasks.push_back({"imported names all", [&, s] { imported_names(in_all, s, &g.imported_all.shard(s)); }});
    tasks.push_back({"imported names prod", [&, s] { imported_names(in_prod, s, &g.imported_prod.shard(s)); }});
  }
  // The name sets first: merging the names found in strings is the longest.
  for (auto& part : name_parts.second) tasks.insert(tasks.begin(), {"name sets merged", std::move(part)});
  side_by_side(pool, tasks);
  timer.step("reach symbols", StepThreads::Pool);
  return g;
}

}  // namespace vrn
