// velko-pyanalyze [--bench | --dump] [--list FILE] [FILE...]
//
// Runs PythonLanguage::analyze, the analysis of one file as the run does it
// (parse, the __all__ pre-pass, the collector walk, reference counts), on
// every file named on the command line or, one path a line, in the --list
// file.
//
// Without --bench it prints one line per file that did not parse
// ("<path>\tunparsed"), per file that is not UTF-8 or cannot be read
// ("<path>\tskipped\t<why>"), then the totals: files, bytes, unparsed,
// dynamic files, symbols, imports and uses.
//
// With --dump it prints the records of each file that parses, one a line:
// "F <path>", then "S <name> <kind> <flags> <export or -> <parent or -> <start
// line>:<column> <end line>:<column> <refs>", "I <specifier> <kind> <name or
// -> <binding or ->", "U <name> <kind> <enclosing or -> <line>:<column>".
//
// With --bench it prints the throughput on one thread in MB/s of the parse
// alone and of the whole analysis, over the files that parse (a file that
// fails stops early and would flatter the figure).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "../common/analyze_files.h"
#include "lang/python/parser.h"
#include "lang/python/python_language.h"

namespace {

using vrn::AnalyzeInput;
using vrn::FileAnalysis;

using vrn::tool::File;

int bench(std::vector<File> files) {
  std::erase_if(files, [](const File& f) { return !vrn::py::parse_module(f.text).ok; });
  size_t bytes = 0;
  for (const File& f : files) bytes += f.text.size();
  if (bytes == 0) {
    std::printf("no input\n");
    return 1;
  }
  vrn::PythonLanguage py;
  size_t sink = 0;
  auto run = [&](const char* label, auto fn) { vrn::tool::print_rate(label, files, bytes, fn); };
  std::printf("files        %zu\nbytes        %zu\n", files.size(), bytes);
  run("parse", [&](const File& f, uint32_t) { sink += vrn::py::parse_module(f.text).tree.size(); });
  run("analysis", [&](const File& f, uint32_t i) {
    sink += py.analyze(AnalyzeInput{f.format, f.path, f.text, i}).uses.size();
  });
  return sink == 0 ? 1 : 0;
}

int dump(const std::vector<File>& files) {
  vrn::PythonLanguage py;
  auto opt = [](const auto& o) { return o ? std::to_string(*o) : std::string("-"); };
  auto str = [](std::string_view v) { return std::string(v); };
  for (uint32_t i = 0; i < files.size(); ++i) {
    const File& f = files[i];
    FileAnalysis a = py.analyze(AnalyzeInput{f.format, f.path, f.text, i});
    if (a.unparsed) continue;
    std::printf("F %s\n", f.path.c_str());
    for (const vrn::Symbol& s : a.symbols) {
      std::printf("S %s %d %u %s %s %u:%u %u:%u %u\n", str(s.name).c_str(), static_cast<int>(s.kind), s.flags,
                  s.export_name ? str(*s.export_name).c_str() : "-", opt(s.parent).c_str(), s.start.line,
                  s.start.column, s.end.line, s.end.column, s.refs);
    }
    for (const vrn::Import& imp : a.imports) {
      std::printf("I %s %d %s %s\n", str(imp.specifier).c_str(), static_cast<int>(imp.kind),
                  imp.imported_name.empty() ? "-" : str(imp.imported_name).c_str(), opt(imp.binding).c_str());
    }
    for (const vrn::NameUse& u : a.uses) {
      std::printf("U %s %d %s %u:%u\n", str(u.name).c_str(), static_cast<int>(u.kind), opt(u.enclosing).c_str(),
                  u.position.line, u.position.column);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool do_bench = false, do_dump = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--bench") {
      do_bench = true;
    } else if (a == "--dump") {
      do_dump = true;
    } else if (a == "--list" && i + 1 < argc) {
      vrn::tool::add_listed_paths(argv[++i], &paths);
    } else {
      paths.emplace_back(a);
    }
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: velko-pyanalyze [--bench | --dump] [--list FILE] [FILE...]\n");
    return 2;
  }
  std::vector<File> files = vrn::tool::read_files(std::move(paths), do_bench);
  for (File& f : files) f.format = "python";
  if (do_dump) return dump(files);
  return do_bench ? bench(std::move(files)) : vrn::tool::print_totals(files, vrn::PythonLanguage());
}
