// velko-pyanalyze [--bench] [--list FILE] [FILE...]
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
// With --bench it prints the throughput on one thread in MB/s of the parse
// alone and of the whole analysis, over the files that parse (a file that
// fails stops early and would flatter the figure).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/python/parser.h"
#include "lang/python/python_language.h"
#include "support/file.h"

namespace {

using vrn::AnalyzeInput;
using vrn::FileAnalysis;

struct File {
  std::string path;
  std::string text;
};

int check(const std::vector<File>& files) {
  vrn::PythonLanguage py;
  size_t bytes = 0, unparsed = 0, dynamic = 0, symbols = 0, imports = 0, uses = 0;
  for (uint32_t i = 0; i < files.size(); ++i) {
    const File& f = files[i];
    bytes += f.text.size();
    FileAnalysis a = py.analyze(AnalyzeInput{"python", f.path, f.text, i});
    if (a.unparsed) {
      ++unparsed;
      std::printf("%s\tunparsed\n", f.path.c_str());
    }
    dynamic += a.dynamic;
    symbols += a.symbols.size();
    imports += a.imports.size();
    uses += a.uses.size();
  }
  std::printf("files     %zu\nbytes     %zu\nunparsed  %zu\ndynamic   %zu\nsymbols   %zu\nimports   %zu\nuses      %zu\n",
              files.size(), bytes, unparsed, dynamic, symbols, imports, uses);
  return 0;
}

int bench(std::vector<File> files) {
  using Clock = std::chrono::steady_clock;
  std::erase_if(files, [](const File& f) { return !vrn::py::parse_module(f.text).ok; });
  size_t bytes = 0;
  for (const File& f : files) bytes += f.text.size();
  if (bytes == 0) {
    std::printf("no input\n");
    return 1;
  }
  vrn::PythonLanguage py;
  size_t sink = 0;
  auto run = [&](const char* label, auto fn) {
    // Repeats until a second has passed, at least once.
    int rounds = 0;
    auto start = Clock::now();
    double secs = 0;
    do {
      for (uint32_t i = 0; i < files.size(); ++i) fn(files[i], i);
      ++rounds;
      secs = std::chrono::duration<double>(Clock::now() - start).count();
    } while (secs < 1.0);
    std::printf("%-12s %8.1f MB/s\n", label, static_cast<double>(bytes) * rounds / secs / 1e6);
  };
  std::printf("files        %zu\nbytes        %zu\n", files.size(), bytes);
  run("parse", [&](const File& f, uint32_t) { sink += vrn::py::parse_module(f.text).tree.size(); });
  run("analysis", [&](const File& f, uint32_t i) {
    sink += py.analyze(AnalyzeInput{"python", f.path, f.text, i}).uses.size();
  });
  return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool do_bench = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--bench") {
      do_bench = true;
    } else if (a == "--list" && i + 1 < argc) {
      std::ifstream list(argv[++i]);
      for (std::string line; std::getline(list, line);)
        if (!line.empty()) paths.push_back(line);
    } else {
      paths.emplace_back(a);
    }
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: velko-pyanalyze [--bench] [--list FILE] [FILE...]\n");
    return 2;
  }
  std::vector<File> files;
  files.reserve(paths.size());
  for (std::string& p : paths) {
    File f;
    vrn::ReadResult rr = vrn::read_text_file(p, &f.text);
    if (!rr.ok()) {
      if (!do_bench)
        std::printf("%s\tskipped\t%s\n", p.c_str(),
                    rr.status == vrn::ReadStatus::NotUtf8 ? "not UTF-8" : rr.error.c_str());
      continue;
    }
    f.path = std::move(p);
    files.push_back(std::move(f));
  }
  return do_bench ? bench(std::move(files)) : check(files);
}
