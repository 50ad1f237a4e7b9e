// velko-jsparse [--bench] [--scope] [--dump] FILE...
//
// For each file prints "<path>\t<ok|fatal>\t<first fatal message>" (the
// message is empty when the parse is ok), choosing the source type from the
// extension the way the file analysis does. --scope also runs the scope
// analysis. --bench prints throughput in MB/s for lexing, parsing, and
// parsing plus scope analysis over all files instead. --dump prints the tree.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lang/javascript/dump.h"
#include "lang/javascript/lexer.h"
#include "lang/javascript/parser.h"
#include "lang/javascript/semantic/semantic.h"
#include "support/file.h"

namespace {

using namespace vrn::js;

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

SourceType source_type_for(std::string_view path) {
  SourceType t;
  bool script = ends_with(path, ".cjs") || ends_with(path, ".cts");
  t.module = !script;
  if (ends_with(path, ".tsx")) {
    t.typescript = true;
    t.jsx = true;
  } else if (ends_with(path, ".ts") || ends_with(path, ".mts") || ends_with(path, ".cts")) {
    t.typescript = true;
    t.jsx = false;
  } else {
    t.typescript = false;
    t.jsx = true;
  }
  return t;
}

// Parses like the file analysis: a JavaScript module that stops fatally is
// parsed again as a script.
ParseResult parse_file(std::string_view text, SourceType type) {
  ParseResult r = parse(text, type);
  if (r.fatal && !type.typescript && type.module) {
    SourceType script = type;
    script.module = false;
    ParseResult retry = parse(text, script);
    // Report the module's error when the script stops too.
    if (!retry.fatal) return retry;
  }
  return r;
}

std::string position(std::string_view text, uint32_t offset) {
  uint32_t line = 1, col = 1;
  for (uint32_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

size_t lex_all(std::string_view text, SourceType type) {
  Diagnostics diags;
  Lexer lx(text, &diags, type.module);
  size_t n = 0;
  bool value_before = false;  // a '/' after a value is a division
  for (lx.next(); lx.tok.kind != Tok::kEof; lx.next()) {
    Tok k = lx.tok.kind;
    if ((k == Tok::kSlash || k == Tok::kSlashEq) && !value_before) {
      lx.rescan_regex();
      k = lx.tok.kind;
    }
    value_before = k == Tok::kIdentifier || k == Tok::kNumber || k == Tok::kString || k == Tok::kRParen ||
                   k == Tok::kRBracket || k == Tok::kRBrace || k == Tok::kRegExp || k >= Tok::kThis;
    if (k == Tok::kRBrace && false) lx.rescan_template_continuation();
    ++n;
  }
  return n;
}

int bench(const std::vector<std::pair<std::string, std::string>>& files, bool) {
  using Clock = std::chrono::steady_clock;
  size_t bytes = 0;
  for (const auto& f : files) bytes += f.second.size();
  if (bytes == 0) {
    std::printf("no input\n");
    return 1;
  }
  auto cpu_seconds = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  };
  auto run = [&](const char* label, auto fn) {
    // The best of five passes, in thread CPU time (other processes on the
    // machine then disturb the figure less).
    double best = 0;
    auto wall = Clock::now();
    for (int pass = 0; pass < 5; ++pass) {
      double start = cpu_seconds();
      for (const auto& f : files) fn(f.second, source_type_for(f.first));
      double secs = cpu_seconds() - start;
      if (pass == 0 || secs < best) best = secs;
    }
    double wall_secs = std::chrono::duration<double>(Clock::now() - wall).count();
    std::printf("%-12s %8.1f MB/s  (%.1f MB/s wall, mean)\n", label, static_cast<double>(bytes) / best / 1e6,
                static_cast<double>(bytes) * 5 / wall_secs / 1e6);
  };
  std::printf("files        %zu\nbytes        %zu\n", files.size(), bytes);
  size_t sink = 0;
  run("lex", [&](std::string_view text, SourceType t) { sink += lex_all(text, t); });
  run("parse", [&](std::string_view text, SourceType t) { sink += parse_file(text, t).ast.size(); });
  run("parse+scope", [&](std::string_view text, SourceType t) {
    ParseResult r = parse_file(text, t);
    if (!r.fatal) sink += analyze_scopes(r.ast, t).symbols.size();
  });
  // Memory of the tree and the scope tables against the file size: the
  // largest ratio among files of 64 KiB or more (below that, the fixed
  // allocation granularity dominates) and the ratio over all files.
  size_t peak_ratio_file = 0;
  double peak_ratio = 0;
  double total_memory = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& text = files[i].second;
    ParseResult r = parse_file(text, source_type_for(files[i].first));
    Semantic s = analyze_scopes(r.ast, source_type_for(files[i].first));
    double memory = static_cast<double>(r.ast.memory_bytes() + s.memory_bytes());
    total_memory += memory;
    if (text.size() < 65536) continue;
    double ratio = memory / static_cast<double>(text.size());
    if (ratio > peak_ratio) {
      peak_ratio = ratio;
      peak_ratio_file = i;
    }
  }
  std::printf("overall      %.1fx file size in memory, all files together\n", total_memory / static_cast<double>(bytes));
  if (peak_ratio > 0)
    std::printf("memory       %.1fx file size at most, files >= 64 KiB (%s)\n", peak_ratio,
                files[peak_ratio_file].first.c_str());
  return sink == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool do_bench = false, do_scope = false, do_dump = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--bench") do_bench = true;
    else if (a == "--scope") do_scope = true;
    else if (a == "--dump") do_dump = true;
    else paths.emplace_back(a);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: velko-jsparse [--bench] [--scope] [--dump] FILE...\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> files;
  int status = 0;
  for (const std::string& p : paths) {
    std::string text;
    vrn::ReadResult rr = vrn::read_file(p, &text);
    if (rr.status != vrn::ReadStatus::Ok) {
      std::printf("%s\tfatal\tcannot read: %s\n", p.c_str(), rr.error.c_str());
      status = 1;
      continue;
    }
    if (do_bench) {
      files.emplace_back(p, std::move(text));
      continue;
    }
    SourceType type = source_type_for(p);
    ParseResult r = parse_file(text, type);
    if (r.fatal) {
      std::string msg = position(text, r.fatal_error.start) + ": " + std::string(r.fatal_error.message);
      std::printf("%s\tfatal\t%s\n", p.c_str(), msg.c_str());
      continue;
    }
    if (do_scope) analyze_scopes(r.ast, type);
    std::printf("%s\tok\t\n", p.c_str());
    if (do_dump) std::printf("%s\n", dump(r.ast, r.ast.root()).c_str());
  }
  if (do_bench) return bench(files, do_scope);
  return status;
}
