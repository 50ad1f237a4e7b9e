// Shared by the velko-*analyze tools: the files named on the command line
// or in a list file, read as the run reads them, and the totals of one
// language's analysis over them.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/language.h"
#include "support/file.h"

namespace vrn::tool {

struct File {
  std::string path;
  std::string text;
  std::string_view format;
};

// Appends the paths of a list file, one a line, empty lines left out.
inline void add_listed_paths(const char* list_file, std::vector<std::string>* paths) {
  std::ifstream list(list_file);
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) paths->push_back(line);
}

// Reads every path as UTF-8 text; a file that cannot be read or is not
// UTF-8 is left out, with "<path>\tskipped\t<why>" unless `quiet`.
inline std::vector<File> read_files(std::vector<std::string> paths, bool quiet) {
  std::vector<File> files;
  files.reserve(paths.size());
  for (std::string& p : paths) {
    File f;
    ReadResult rr = read_text_file(p, &f.text);
    if (!rr.ok()) {
      if (!quiet)
        std::printf("%s\tskipped\t%s\n", p.c_str(), rr.status == ReadStatus::NotUtf8 ? "not UTF-8" : rr.error.c_str());
      continue;
    }
    f.path = std::move(p);
    files.push_back(std::move(f));
  }
  return files;
}

// Analyses every file once: prints "<path>\tunparsed" for each file that
// did not parse, then the totals.
inline int print_totals(const std::vector<File>& files, const Language& language) {
  size_t bytes = 0, unparsed = 0, dynamic = 0, symbols = 0, imports = 0, uses = 0;
  for (uint32_t i = 0; i < files.size(); ++i) {
    const File& f = files[i];
    bytes += f.text.size();
    FileAnalysis a = language.analyze(AnalyzeInput{f.format, f.path, f.text, i});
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

// Runs `fn(file, index)` over every file, round after round until a second
// has passed (at least once), and prints "<label>  <MB/s>" for `bytes`, the
// size of the files.
template <typename Fn>
void print_rate(const char* label, const std::vector<File>& files, size_t bytes, Fn&& fn) {
  using Clock = std::chrono::steady_clock;
  int rounds = 0;
  const auto start = Clock::now();
  double secs = 0;
  do {
    for (uint32_t i = 0; i < files.size(); ++i) fn(files[i], i);
    ++rounds;
    secs = std::chrono::duration<double>(Clock::now() - start).count();
  } while (secs < 1.0);
  std::printf("%-12s %8.1f MB/s\n", label, static_cast<double>(bytes) * rounds / secs / 1e6);
}

}  // namespace vrn::tool
