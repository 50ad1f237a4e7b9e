// Times the project index, the module graph (resolution included) and
// reachability on a synthetic JavaScript/TypeScript project.
//
//   velko-graph-bench --root DIR [--files N] [--imports K] [--runs R] [--write]
//
// The project lives under DIR/src: N files in directories of 50, each with
// K imports (relative, parent-relative, .js written for .ts, an "@/" alias,
// root-absolute, directory index, bare side-effect, package names, and a few
// globs). --write puts it on disk as TypeScript source (with a tsconfig.json
// declaring the alias) so the whole program can be timed on it; without it
// nothing is written. The per-file FileAnalysis records are built here
// directly, from the same generator, rather than by parsing.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "finder/worker_pool.h"
#include "graph/module_graph.h"
#include "graph/project_index.h"
#include "graph/reachability.h"
#include "pipeline/analysis.h"
#include "support/file.h"

namespace {

namespace fs = std::filesystem;
using namespace vrn;

constexpr uint32_t kFilesPerDir = 50;

// A small deterministic generator, so every run builds the same project.
struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

struct Options {
  fs::path root;
  uint32_t files = 50000;
  uint32_t imports = 12;
  bool write = false;
  uint32_t runs = 1;
};

// File j of directory d: "d{d}/index" for j = 0, else "d{d}/m{j}", with
// ".test" on every twentieth.
std::string file_stem(uint32_t index) {
  uint32_t d = index / kFilesPerDir, j = index % kFilesPerDir;
  std::string out = "d";
  out += std::to_string(d);
  if (j == 0) {
    out += "/index";
    return out;
  }
  out += "/m";
  out += std::to_string(j);
  if (j % 20 == 19) out += ".test";
  return out;
}
bool is_tsx(uint32_t index) { return index % kFilesPerDir % 7 == 3; }
std::string file_rel(uint32_t index) { return "src/" + file_stem(index) + (is_tsx(index) ? ".tsx" : ".ts"); }

struct Generated {
  std::vector<AnalyzedFile> files;
  size_t imports = 0;
  size_t symbols = 0;
  size_t uses = 0;
};

// One file's records, and its text when `text` is given.
FileAnalysis generate_file(uint32_t index, const Options& o, Rng& rng, std::string* text) {
  FileAnalysis a;
  const uint32_t dir = index / kFilesPerDir;
  const uint32_t dirs = (o.files + kFilesPerDir - 1) / kFilesPerDir;
  auto pick_in = [&](uint32_t d) {
    uint32_t first = d * kFilesPerDir;
    uint32_t count = std::min(kFilesPerDir, o.files - first);
    if (count <= 1) return first;
    return first + 1 + rng.below(std::max(count, 2u) - 1);
  };
  auto stem_of = [&](uint32_t target) {
    std::string s = file_stem(target);
    return s.substr(s.find('/') + 1);
  };
  auto add_symbol = [&](std::string name, uint16_t flags, SymbolKind kind, bool exported,
                        std::optional<uint32_t> parent = std::nullopt) {
    Symbol s;
    s.name = a.names.copy(name);
    if (exported) s.export_name = s.name;
    s.flags = flags;
    s.kind = kind;
    s.parent = parent;
    a.symbols.push_back(std::move(s));
    return static_cast<uint32_t>(a.symbols.size() - 1);
  };
  auto add_use = [&](std::string name, UseKind kind, std::optional<uint32_t> enclosing) {
    NameUse u;
    u.name = a.names.copy(name);
    u.kind = kind;
    u.enclosing = enclosing;
    a.uses.push_back(std::move(u));
  };

  for (uint32_t k = 0; k < o.imports; ++k) {
    Import imp;
    std::string specifier, imported;
    std::string local = "i" + std::to_string(k);
    uint32_t other_dir = rng.below(dirs);
    uint32_t sibling = pick_in(dir), far = pick_in(other_dir);
    uint32_t r = rng.below(100);
    imp.kind = ImportKind::Named;
    imported = "f" + std::to_string(rng.below(5));
    if (r < 40) {
      specifier = "./" + stem_of(sibling);
    } else if (r < 55) {
      specifier = "../" + file_stem(far);
    } else if (r < 63) {
      specifier = "./" + stem_of(sibling) + (is_tsx(sibling) ? ".jsx" : ".js");
    } else if (r < 71) {
      specifier = "@/" + file_stem(far);
    } else if (r < 75) {
      specifier = "/src/" + file_stem(far);
    } else if (r < 80) {
      specifier = "../d" + std::to_string(other_dir);
      imp.kind = rng.below(2) ? ImportKind::Namespace : ImportKind::StarReexport;
    } else if (r < 84) {
      specifier = "./" + stem_of(sibling);
      imp.kind = ImportKind::Default;
    } else if (r < 88) {
      specifier = "./" + stem_of(sibling);
      imp.kind = ImportKind::Bare;
    } else {
      static constexpr std::string_view kPackages[] = {"react", "lodash/fp", "@scope/pkg/sub", "node:fs"};
      specifier = std::string(kPackages[rng.below(4)]);
    }
    imp.specifier = a.names.copy(specifier);
    if (imp.kind == ImportKind::Named) imp.imported_name = a.names.copy(imported);
    if (imp.kind != ImportKind::Bare && imp.kind != ImportKind::StarReexport) {
      imp.binding = add_symbol(local, SymbolFlags::TOP_LEVEL, SymbolKind::Import, false);
      a.symbols.back().refs = rng.below(8) ? 1 : 0;
      add_use(local, UseKind::Identifier, std::nullopt);
    }
    if (text) {
      if (imp.kind == ImportKind::Named) {
        *text += "import { " + imported + " as " + local + " } from \"" + specifier + "\";\n";
      } else if (imp.kind == ImportKind::Default) {
        *text += "import " + local + " from \"" + specifier + "\";\n";
      } else if (imp.kind == ImportKind::Namespace) {
        *text += "import * as " + local + " from \"" + specifier + "\";\n";
      } else if (imp.kind == ImportKind::StarReexport) {
        *text += "export * from \"" + specifier + "\";\n";
      } else {
        *text += "import \"" + specifier + "\";\n";
      }
    }
    a.imports.push_back(std::move(imp));
  }
  if (index % 1000 == 1) {
    Import glob;
    glob.specifier = "./*.ts";
    glob.kind = ImportKind::Glob;
    a.imports.push_back(std::move(glob));
    if (text) *text += "const all = import.meta.glob(\"./*.ts\");\n";
  }

  uint32_t helper = add_symbol("h0", SymbolFlags::TOP_LEVEL, SymbolKind::Function, false);
  add_symbol("h1", SymbolFlags::TOP_LEVEL, SymbolKind::Function, false);
  if (text) *text += "function h0() { return 1; }\nfunction h1() { return 2; }\n";
  for (int f = 0; f < 5; ++f) {
    uint32_t id = add_symbol("f" + std::to_string(f), SymbolFlags::TOP_LEVEL, SymbolKind::Function, true);
    add_use("h0", UseKind::Identifier, id);
    add_use("run", UseKind::Member, id);
    if (text) *text += "export function f" + std::to_string(f) + "() { return h0() + new C().run(); }\n";
  }
  std::string method = "m" + std::to_string(index % 97);
  uint32_t cls = add_symbol("C", SymbolFlags::TOP_LEVEL, SymbolKind::Class, true);
  add_symbol("run", SymbolFlags::CLASS_MEMBER, SymbolKind::Method, false, cls);
  add_symbol(method, SymbolFlags::CLASS_MEMBER, SymbolKind::Method, false, cls);
  add_use(method, UseKind::Member, helper);
  add_use("f0", UseKind::Identifier, std::nullopt);
  if (text) *text += "export class C { run() { return 3; } " + method + "() { return 4; } }\nf0();\n";
  return a;
}

Generated generate(const Options& o, const fs::path& real_root, bool write) {
  Generated g;
  Rng rng{42};
  std::string text;
  for (uint32_t i = 0; i < o.files; ++i) {
    AnalyzedFile f;
    f.file.rel_path = file_rel(i);
    f.file.real_path = real_root / f.file.rel_path;
    f.file.format = is_tsx(i) ? "tsx" : "typescript";
    f.file.language = "js";
    f.file.id = i;
    f.file.lines = 20;
    f.is_entry = i % 500 == 0;
    f.is_test = i % kFilesPerDir % 20 == 19;
    text.clear();
    f.analysis = generate_file(i, o, rng, write ? &text : nullptr);
    if (write) {
      std::error_code ec;
      fs::create_directories(fs::path(f.file.real_path).parent_path(), ec);
      std::string err;
      if (!write_file(f.file.real_path, text, &err)) {
        std::fprintf(stderr, "graph_bench: %s\n", err.c_str());
        std::exit(1);
      }
    }
    g.imports += f.analysis.imports.size();
    g.symbols += f.analysis.symbols.size();
    g.uses += f.analysis.uses.size();
    g.files.push_back(std::move(f));
  }
  if (write) {
    std::string err;
    write_file(real_root / "tsconfig.json", "{\"compilerOptions\":{\"paths\":{\"@/*\":[\"./src/*\"]}}}\n", &err);
  }
  return g;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall time, and the CPU time of the process (user and system), which a
// busy machine inflates less.
long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Wall time, the CPU time of the process (user and system), and the page
// faults taken: memory-bound steps cost what fresh pages cost on the machine.
struct Span {
  double wall = 0, cpu = 0;
  long faults = 0;
};
class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(cpu_ms()), faults_(minor_faults()) {}
  Span elapsed() const { return {ms_since(wall_), cpu_ms() - cpu_, minor_faults() - faults_}; }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
  long faults_;
};

struct Timings {
  Span index, graph, reach;  // the best run is the one with the least wall time
  void keep_min(const Timings& t, bool first) {
    auto keep = [&](Span* mine, const Span& theirs) {
      if (first) {
        *mine = theirs;
      } else if (theirs.wall < mine->wall) {
        *mine = theirs;
      }
    };
    keep(&index, t.index);
    keep(&graph, t.graph);
    keep(&reach, t.reach);
  }
};

struct Counts {
  size_t imports = 0, import_records = 0, resolved = 0, symbols = 0, uses = 0;
  size_t files_all = 0, files_prod = 0, symbols_all = 0, symbols_prod = 0;
};

// Memory-bound steps depend on what fresh pages cost; measured here so the
// figures can be read against the machine.
Span first_touch_100mb() {
  constexpr size_t kBytes = 100u << 20;
  Stopwatch watch;
  std::unique_ptr<char[]> block(new char[kBytes]);
  volatile char* bytes = block.get();
  for (size_t i = 0; i < kBytes; i += 4096) bytes[i] = 1;
  return watch.elapsed();
}

Timings time_steps(Generated gen, const fs::path& real_root, WorkerPool* pool, Counts* counts) {
  Timings t;
  std::vector<GraphFile> graph_files;
  graph_files.reserve(gen.files.size());
  for (const AnalyzedFile& f : gen.files) graph_files.push_back(f.file);

  // The project index, as the pipeline fills it; the alias stands for what
  // the tsconfig.json reader contributes.
  Stopwatch watch;
  ProjectIndex index;
  index.roots = {real_root};
  for (const GraphFile& f : graph_files) index.add_file(f.real_path, f.id);
  index.aliases = load_project_configs(project_dirs(graph_files, index.roots, nullptr, pool), pool, &index.config_files);
  index.aliases.push_back(PathAlias{real_root, "@/", {real_root / "src"}, true});
  index.aliases.push_back(PathAlias{real_root, "@", {real_root / "src"}, false});
  sort_aliases(&index.aliases);
  index.finish();
  t.index = watch.elapsed();

  watch = Stopwatch();
  ModuleGraph graph = ModuleGraph::build(std::move(gen.files), index, pool);
  t.graph = watch.elapsed();

  // Reachability again on the finished graph, to show its share.
  watch = Stopwatch();
  ReachIndex reach = build_reach_index(graph);
  auto files_all = reach_files(graph, ReachMode::All, reach);
  auto files_prod = reach_files(graph, ReachMode::Production, reach);
  auto symbols_all = reach_symbols(graph, ReachMode::All, reach);
  auto symbols_prod = reach_symbols(graph, ReachMode::Production, reach);
  t.reach = watch.elapsed();

  counts->imports = gen.imports;
  counts->symbols = gen.symbols;
  counts->uses = gen.uses;
  counts->import_records = graph.imports.size();
  counts->resolved = 0;
  for (const auto& r : graph.resolutions) counts->resolved += r.has_value();
  counts->files_all = files_all.size();
  counts->files_prod = files_prod.size();
  counts->symbols_all = symbols_all.size();
  counts->symbols_prod = symbols_prod.size();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      o.root = argv[++i];
    } else if (arg == "--files" && i + 1 < argc) {
      o.files = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--imports" && i + 1 < argc) {
      o.imports = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--runs" && i + 1 < argc) {
      o.runs = std::max(1u, static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10)));
    } else if (arg == "--write") {
      o.write = true;
    } else {
      std::fprintf(stderr, "usage: velko-graph-bench --root DIR [--files N] [--imports K] [--runs R] [--write]\n");
      return 2;
    }
  }
  if (o.root.empty() || o.files == 0) {
    std::fprintf(stderr, "usage: velko-graph-bench --root DIR [--files N] [--imports K] [--runs R] [--write]\n");
    return 2;
  }
  std::error_code ec;
  if (o.write) fs::create_directories(o.root, ec);
  fs::path real_root = fs::weakly_canonical(o.root, ec);
  if (ec) real_root = fs::absolute(o.root);

  if (o.write) {
    generate(o, real_root, true);
    std::printf("wrote %u files under %s\n", o.files, real_root.c_str());
    return 0;
  }

  // Measured before anything else, while the allocator still has to take
  // fresh pages from the system.
  const Span touch = first_touch_100mb();

  // Best of the runs for each step; the records are generated anew (not
  // timed) before each run.
  Timings best;
  Counts counts;
  // The pool of a run: VELKO_THREADS threads, else one per processor.
  std::unique_ptr<WorkerPool> pool = build_pool(std::nullopt);
  for (uint32_t run = 0; run < o.runs; ++run) {
    Generated gen = generate(o, real_root, false);
    Timings t = time_steps(std::move(gen), real_root, pool.get(), &counts);
    best.keep_min(t, run == 0);
  }
  std::printf("synthetic project: %u files, %zu imports (%zu records after glob expansion, %zu resolved), "
              "%zu symbols, %zu name uses\n",
              o.files, counts.imports, counts.import_records, counts.resolved, counts.symbols, counts.uses);
  std::printf("  (FileAnalysis records built in memory by the generator: the JavaScript analysis is not used)\n");
  std::printf("  reachable: files %zu all / %zu prod, symbols %zu all / %zu prod\n", counts.files_all,
              counts.files_prod, counts.symbols_all, counts.symbols_prod);
  auto row = [](const char* what, const Span& span) {
    std::printf("  %-32s %8.1f ms wall %8.1f ms cpu %8ld page faults\n", what, span.wall, span.cpu, span.faults);
  };
  std::printf("  best of %u runs:\n", o.runs);
  row("project index", best.index);
  row("module graph (resolve, reach)", best.graph);
  row("  reachability alone (re-run)", best.reach);
  row("index + graph + reachability", Span{best.index.wall + best.graph.wall, best.index.cpu + best.graph.cpu,
                                           best.index.faults + best.graph.faults});
  std::printf("  (this machine: touching 100 MB of fresh memory took %.0f ms, %ld page faults)\n", touch.wall,
              touch.faults);
  return 0;
}
