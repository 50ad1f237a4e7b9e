// velko-jsanalyze [--bench [--analysis-only | --components] | --split] [--list FILE] [FILE...]
//
// Runs JavaScriptLanguage::analyze, the analysis of one file as the run does
// it (parse, scope analysis, collector walk, imports, exports, JSDoc), on
// every file named on the command line or, one path a line, in the --list
// file. The format comes from the extension.
//
// Without --bench it prints one line per file that did not parse
// ("<path>\tunparsed"), per file that is not UTF-8 or cannot be read
// ("<path>\tskipped\t<why>"), then the totals: files, bytes, unparsed,
// dynamic files, symbols, imports and uses.
//
// With --bench it prints the throughput of the whole analysis on one thread
// in MB/s, next to the parse and parse + scope figures of the same files
// (left out with --analysis-only, for profiling).
//
// With --bench --components it times, over the component files alone, the
// whole analysis of each component against the analysis of its scripts
// alone (the script text cut out of the file, and each Astro client script
// the same way), and prints what splitting and template scanning add, in
// per cent, for each format and for all.
//
// With --split it prints, per component file, the script text that
// split_sfc keeps: "<path>\t<length>\n", that many bytes, then "\n".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../common/analyze_files.h"
#include "lang/javascript/analyze_module.h"
#include "lang/javascript/javascript_language.h"
#include "lang/javascript/semantic/semantic.h"
#include "lang/sfc/split_sfc.h"
#include "support/file.h"
#include "support/utf8.h"

namespace {

using vrn::AnalyzeInput;
using vrn::FileAnalysis;

// The format of a path by its extension, as the built-in format table has it.
std::string_view format_of(std::string_view path) {
  size_t dot = path.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  if (ext == "ts" || ext == "mts" || ext == "cts") return "typescript";
  if (ext == "tsx") return "tsx";
  if (ext == "jsx") return "jsx";
  if (ext == "vue" || ext == "svelte" || ext == "astro") return ext;
  return "javascript";
}

using vrn::tool::File;

int split(const std::vector<File>& files) {
  for (const File& f : files) {
    std::optional<vrn::SfcSplit> s = vrn::split_sfc(f.text, f.format);
    if (!s) continue;
    std::printf("%s\t%zu\n", f.path.c_str(), s->text.size());
    std::fwrite(s->text.data(), 1, s->text.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}

using Clock = std::chrono::steady_clock;

// The fastest round of each of `a` and `b` over the files, in seconds: the
// rounds alternate for about two seconds, at least three each, so that the
// load of the machine weighs on both alike, and the minimum drops the rounds
// it slowed.
template <typename A, typename B>
std::pair<double, double> fastest_rounds(const std::vector<const File*>& files, A a, B b) {
  auto round = [&](auto fn) {
    auto start = Clock::now();
    for (uint32_t i = 0; i < files.size(); ++i) fn(*files[i], i);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double best_a = 1e9, best_b = 1e9, spent = 0;
  for (int n = 0; n < 3 || spent < 2.0; ++n) {
    double ta = round(a), tb = round(b);
    best_a = std::min(best_a, ta);
    best_b = std::min(best_b, tb);
    spent += ta + tb;
  }
  return {best_a, best_b};
}

// The bytes of the component that its own scripts hold: those split_sfc kept
// outside the markup, and the contents of the Astro client scripts.
struct Scripts {
  std::string main;
  std::vector<std::string> extra;
};

Scripts scripts_alone(const File& f, const vrn::SfcSplit& split) {
  Scripts out;
  std::vector<bool> markup(f.text.size(), false);
  for (const vrn::ByteRange& r : split.template_regions)
    for (uint32_t i = r.first; i < r.second; ++i) markup[i] = true;
  for (size_t i = 0; i < f.text.size(); ++i)
    if (!markup[i] && split.text[i] == f.text[i]) out.main += f.text[i];
  for (const vrn::ByteRange& r : split.extra_scripts) out.extra.emplace_back(f.text.substr(r.first, r.second - r.first));
  return out;
}

int bench_components(const std::vector<File>& all) {
  vrn::JavaScriptLanguage js;
  const vrn::js::SourceType component_type{.typescript = true, .module = true, .jsx = false};
  size_t sink = 0;
  std::printf("%-8s %6s %10s %14s %14s %9s\n", "format", "files", "bytes", "scripts alone", "component", "overhead");
  double total_alone = 0, total_component = 0;
  size_t total_files = 0, total_bytes = 0;
  for (std::string_view format : {"vue", "svelte", "astro"}) {
    std::vector<const File*> files;
    std::vector<Scripts> scripts;
    size_t bytes = 0;
    for (const File& f : all) {
      if (f.format != format) continue;
      std::optional<vrn::SfcSplit> split = vrn::split_sfc(f.text, f.format);
      files.push_back(&f);
      scripts.push_back(scripts_alone(f, *split));
      bytes += f.text.size();
    }
    if (files.empty()) continue;
    auto [alone, component] = fastest_rounds(
        files,
        [&](const File& f, uint32_t i) {
          sink += vrn::analyze_module(AnalyzeInput{f.format, f.path, scripts[i].main, i}, component_type).uses.size();
          for (const std::string& extra : scripts[i].extra)
            sink += vrn::analyze_module(AnalyzeInput{f.format, f.path, extra, i}, component_type).imports.size();
        },
        [&](const File& f, uint32_t i) { sink += js.analyze(AnalyzeInput{f.format, f.path, f.text, i}).uses.size(); });
    std::printf("%-8s %6zu %10zu %11.1f ms %11.1f ms %8.1f%%\n", std::string(format).c_str(), files.size(), bytes,
                alone * 1e3, component * 1e3, (component / alone - 1) * 100);
    total_alone += alone;
    total_component += component;
    total_files += files.size();
    total_bytes += bytes;
  }
  if (total_files == 0) {
    std::printf("no component files\n");
    return 1;
  }
  std::printf("%-8s %6zu %10zu %11.1f ms %11.1f ms %8.1f%%\n", "all", total_files, total_bytes, total_alone * 1e3,
              total_component * 1e3, (total_component / total_alone - 1) * 100);
  return sink == 0 ? 1 : 0;
}

int bench(const std::vector<File>& files, bool analysis_only) {
  size_t bytes = 0;
  for (const File& f : files) bytes += f.text.size();
  if (bytes == 0) {
    std::printf("no input\n");
    return 1;
  }
  vrn::JavaScriptLanguage js;
  size_t sink = 0;
  auto run = [&](const char* label, auto fn) { vrn::tool::print_rate(label, files, bytes, fn); };
  std::printf("files        %zu\nbytes        %zu\n", files.size(), bytes);
  auto parse = [](const File& f) {
    vrn::js::SourceType type = vrn::source_type_for(f.format, f.path);
    vrn::js::ParseResult r = vrn::js::parse(f.text, type);
    if (r.fatal && !type.typescript && type.module) {
      type.module = false;
      r = vrn::js::parse(f.text, type);
    }
    return std::make_pair(std::move(r), type);
  };
  if (!analysis_only) {
    run("parse", [&](const File& f, uint32_t) { sink += parse(f).first.ast.size(); });
    run("parse+scope", [&](const File& f, uint32_t) {
      auto [r, type] = parse(f);
      if (!r.fatal) sink += vrn::js::analyze_scopes(r.ast, type).symbols.size();
    });
  }
  run("analysis", [&](const File& f, uint32_t i) {
    sink += js.analyze(AnalyzeInput{f.format, f.path, f.text, i}).uses.size();
  });
  return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool do_bench = false, analysis_only = false, do_split = false, components = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--bench") {
      do_bench = true;
    } else if (a == "--components") {
      components = true;
    } else if (a == "--split") {
      do_split = true;
    } else if (a == "--analysis-only") {
      analysis_only = true;
    } else if (a == "--list" && i + 1 < argc) {
      vrn::tool::add_listed_paths(argv[++i], &paths);
    } else {
      paths.emplace_back(a);
    }
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: velko-jsanalyze [--bench [--analysis-only | --components] | --split] [--list FILE] [FILE...]\n");
    return 2;
  }
  std::vector<File> files = vrn::tool::read_files(std::move(paths), do_bench);
  for (File& f : files) f.format = format_of(f.path);
  if (do_split) return split(files);
  if (do_bench && components) return bench_components(files);
  return do_bench ? bench(files, analysis_only) : vrn::tool::print_totals(files, vrn::JavaScriptLanguage());
}
