// velko-pyparse [--spans] [--dump] [--bench] [FILE... | --stdin]
//
// For each file prints "<path>\t<ok|error>\t<line>:<column>: <message>"
// (the message empty when the parse is ok). --spans then prints, for an ok
// file, one line "\t<kind>\t<start>\t<end>" per function, class, import
// alias and name node (byte offsets), for the differential harness.
// --dump prints the tree. --bench prints the parse throughput in MB/s over
// all files on one thread and the tree memory against the file size.
// --stdin reads the paths from standard input, one a line.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/python/parser.h"
#include "lang/python/walker.h"
#include "support/file.h"

namespace {

using namespace vrn::py;

std::string position(std::string_view text, uint32_t offset) {
  uint32_t line = 1, col = 0;
  for (uint32_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      col = 0;
    } else if (text[i] != '\r') {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

struct SpanPrinter {
  const Tree& tree;
  bool enter(NodeId id, const Node& n, NodeId) {
    const char* kind = nullptr;
    switch (n.kind) {
      case NodeKind::kFunctionDef: kind = "def"; break;
      case NodeKind::kClassDef: kind = "class"; break;
      case NodeKind::kAlias: kind = "alias"; break;
      case NodeKind::kName: kind = "name"; break;
      default: break;
    }
    if (kind) std::printf("\t%s\t%u\t%u\n", kind, n.start, n.end);
    (void)id;
    return true;
  }
  void leave(NodeId, const Node&, NodeId) {}
};

struct Dumper {
  const Tree& tree;
  int depth = 0;
  bool enter(NodeId id, const Node& n, NodeId) {
    std::string_view kind = kind_name(n.kind);
    std::printf("%*s%.*s [%u, %u)", depth * 2, "", static_cast<int>(kind.size()), kind.data(), n.start, n.end);
    if (n.kind == NodeKind::kName || n.kind == NodeKind::kIdentifier || n.kind == NodeKind::kAttribute) {
      std::string_view name = tree.name(id);
      std::printf(" %.*s", static_cast<int>(name.size()), name.data());
    }
    std::printf("\n");
    ++depth;
    return true;
  }
  void leave(NodeId, const Node&, NodeId) { --depth; }
};

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int bench(const std::vector<std::pair<std::string, std::string>>& files) {
  size_t bytes = 0;
  for (const auto& f : files) bytes += f.second.size();
  if (bytes == 0) {
    std::printf("no input\n");
    return 1;
  }
  // The best of five passes, in thread CPU time.
  double best = 0;
  size_t sink = 0, failed = 0;
  for (int pass = 0; pass < 5; ++pass) {
    double start = cpu_seconds();
    for (const auto& f : files) {
      ParseResult r = parse_module(f.second);
      sink += r.tree.size();
      if (pass == 0 && !r.ok) ++failed;
    }
    double secs = cpu_seconds() - start;
    if (pass == 0 || secs < best) best = secs;
  }
  std::printf("files        %zu (%zu with syntax errors)\nbytes        %zu\n", files.size(), failed, bytes);
  std::printf("parse        %8.1f MB/s\n", static_cast<double>(bytes) / best / 1e6);
  // Tree memory against the file size: over all files, and the largest
  // ratio among files of 64 KiB or more (below that the chunk granularity
  // dominates).
  double total = 0, peak = 0;
  size_t peak_file = 0, large = 0, over = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    ParseResult r = parse_module(files[i].second);
    double memory = static_cast<double>(r.tree.memory_bytes());
    total += memory;
    if (files[i].second.size() < 65536 || !r.ok) continue;
    double ratio = memory / static_cast<double>(files[i].second.size());
    ++large;
    if (ratio > 6) ++over;
    if (ratio > peak) {
      peak = ratio;
      peak_file = i;
    }
  }
  std::printf("overall      %.1fx file size in memory, all files together\n", total / static_cast<double>(bytes));
  if (peak > 0) std::printf("memory       %.1fx file size at most, files >= 64 KiB (%s)\n", peak, files[peak_file].first.c_str());
  std::printf("large        %zu files >= 64 KiB, %zu of them over 6x\n", large, over);
  return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool spans = false, dump = false, do_bench = false, from_stdin = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--spans") spans = true;
    else if (a == "--dump") dump = true;
    else if (a == "--bench") do_bench = true;
    else if (a == "--stdin") from_stdin = true;
    else paths.emplace_back(a);
  }
  if (from_stdin)
    for (std::string line; std::getline(std::cin, line);)
      if (!line.empty()) paths.push_back(line);
  if (paths.empty()) {
    std::fprintf(stderr, "usage: velko-pyparse [--spans] [--dump] [--bench] [FILE... | --stdin]\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> files;
  int status = 0;
  for (const std::string& p : paths) {
    std::string text;
    vrn::ReadResult rr = vrn::read_file(p, &text);
    if (rr.status != vrn::ReadStatus::Ok) {
      std::printf("%s\tunreadable\t%s\n", p.c_str(), rr.error.c_str());
      status = 1;
      continue;
    }
    if (do_bench) {
      files.emplace_back(p, std::move(text));
      continue;
    }
    ParseResult r = parse_module(text);
    if (!r.ok) {
      std::printf("%s\terror\t%s: %.*s\n", p.c_str(), position(text, r.error.offset).c_str(),
                  static_cast<int>(r.error.message.size()), r.error.message.data());
      continue;
    }
    std::printf("%s\tok\t\n", p.c_str());
    if (spans) {
      SpanPrinter printer{r.tree};
      walk(r.tree, r.tree.root(), printer);
    }
    if (dump) {
      Dumper d{r.tree};
      walk(r.tree, r.tree.root(), d);
    }
    std::fflush(stdout);
  }
  if (do_bench) return bench(files);
  return status;
}
