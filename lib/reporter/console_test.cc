/*
 * Tests the texts of the console-side reporters by calling their public text functions directly
 * and comparing exact strings or substrings. Covered are the summary and finding lines, the
 * "console-full" excerpts, source path resolution, the "ai" limit, "xcode" diagnostics, the
 * escaping of control characters across reporters, formatting on a pool, and printing to a closed
 * pipe. Most tests build a ReportContext by hand. ExcerptTest writes its files into a temporary
 * directory named after the process id in SetUp and removes it in TearDown, so each of its tests
 * starts from fresh files.
 */
#include "reporter/console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "finder/worker_pool.h"
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/test_support.h"
#include "support/file.h"

namespace vrn {
namespace {

// Builds a context with no roots and asks for colourless text, so expectations are plain strings;
// the default of zero findings selects the "Analyzed" form of the totals (see Totals).
std::string summary_text(const Summary& summary, Elapsed elapsed, size_t findings = 0) {
  std::string out;
  ReportContext context{{}, summary, elapsed};
  console_summary(&out, findings, context, true);
  return out;
}

TEST(ConsoleSummary, ElapsedTime) {
  Summary s;
  // Elapsed is given as seconds and nanoseconds: below one second the whole milliseconds are shown
  // cut down (999,999,999 ns gives 999ms), from one second two decimals rounded (125.999 s gives
  // 126.00s).
  struct Case {
    Elapsed elapsed;
    std::string_view shown;
  } cases[] = {
      {{0, 999'999'999}, "Done in 999ms\n"},
      {{1, 0}, "Done in 1.00s\n"},
      {{1, 234'000'000}, "Done in 1.23s\n"},
      {{0, 0}, "Done in 0ms\n"},
      {{125, 999'000'000}, "Done in 126.00s\n"},
  };
  for (const Case& c : cases) EXPECT_TRUE(summary_text(s, c.elapsed).ends_with(c.shown)) << c.shown;
}

TEST(ConsoleSummary, UnparsedFiles) {
  auto name = [](int i) {
    std::string n = "f";
    n += std::to_string(i);
    return n;
  };
  Summary s;
  s.unparsed = 10;
  for (int i = 0; i < 10; ++i) s.unparsed_files.push_back(name(i));
  std::string ten = summary_text(s, {});
  EXPECT_NE(ten.find("10 file(s) could not be parsed; their references are unknown:\n   - f0\n"), std::string::npos);
  EXPECT_NE(ten.find("   - f9\nDone in"), std::string::npos);
  EXPECT_EQ(ten.find("more (see"), std::string::npos);
  // With 13 unparsed files only f0 to f9 are listed; the other 13 - 10 = 3 are counted in one line
  // that points to the JSON report.
  s.unparsed = 13;
  for (int i = 10; i < 13; ++i) s.unparsed_files.push_back(name(i));
  EXPECT_NE(summary_text(s, {}).find("   - f9\n   ... and 3 more (see the JSON report)\nDone in"), std::string::npos);
}

TEST(ConsoleSummary, Totals) {
  Summary s;
  s.files = 4;
  s.total_lines = 8;
  s.percentage = 37.5;
  s.symbols = 9;
  s.entry_points = 2;
  // A nonzero finding count gives the "Found" line with the percentage of lines; zero gives the
  // "Analyzed" line with declarations and entry points; 5,000,000 ns shows as 5ms.
  EXPECT_EQ(summary_text(s, {0, 5'000'000}, 2), "\nFound 2 dead code findings in 4 files (37.5% of 8 lines).\nDone in 5ms\n");
  EXPECT_EQ(summary_text(s, {0, 5'000'000}, 0), "\nAnalyzed 4 files, 9 declarations, 2 entry points.\nDone in 5ms\n");
}

TEST(ConsoleFinding, Labels) {
  // Column 0 is shown as 1 (a.ts:3:1) and a confidence of 49 is labelled "low".
  Finding f = testing::make_finding(Category::UnusedExport, "a.ts", "x", SymbolKind::EnumMember, {3, 0, 0},
                                    {3, 4, 4}, 1, 49, {}, "m");
  std::string out;
  console_finding_line(&out, f, true);
  EXPECT_EQ(out, " - enum member a.ts:3:1 x  low 49%  1 lines\n");
  f.exported_as = "y";
  out.clear();
  console_finding_line(&out, f, true);
  EXPECT_EQ(out, " - enum member a.ts:3:1 x (exported as y)  low 49%  1 lines\n");
  // A parent prefixes the name ("E.x"); with colours on, location, level and line count are grey
  // and the name bold green.
  f.parent = "E";
  out.clear();
  console_finding_line(&out, f, false);
  EXPECT_EQ(out,
            " - enum member \x1b[90m" "a.ts:3:1\x1b[39m \x1b[1m\x1b[32mE.x\x1b[39m\x1b[22m  \x1b[90mlow 49%\x1b[39m  "
            "\x1b[90m1 lines\x1b[39m\n");
}

// The longest line a finding makes: every name all control characters
// (shown four bytes for one), the largest numbers and every reason,
// coloured, after text already in the buffer.
TEST(ConsoleFinding, LongestLine) {
  const std::string controls(40, '\x01');
  std::vector<Reason> reasons;
  for (size_t r = 0; r < kReasonCount; ++r) reasons.push_back(static_cast<Reason>(r));
  Finding f = testing::make_finding(Category::UnusedMember, controls + ".ts", controls, SymbolKind::EnumMember,
                                    {UINT32_MAX, UINT32_MAX, 0}, {UINT32_MAX, 0, 0}, UINT32_MAX, 100, reasons, "m");
  f.parent = std::string_view(controls);
  f.exported_as = std::string_view(controls);
  std::string out = "before\n";
  console_finding_line(&out, f, false);
  const std::string shown = visible(controls);
  // A column of UINT32_MAX is shown as 4294967296, so the one added to it must not wrap in 32
  // bits; a confidence of 100 is "certain" and red.
  EXPECT_EQ(out, "before\n - enum member \x1b[90m" + shown + ".ts:4294967295:4294967296\x1b[39m \x1b[1m\x1b[32m" +
                     shown + "." + shown + "\x1b[39m\x1b[22m  \x1b[31mcertain 100%\x1b[39m  \x1b[90m4294967295 lines"
                     "\x1b[39m\n   \x1b[90m\u21b3 " + reasons_text(f) + "\x1b[39m\n");
}

class ExcerptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velko-excerpt-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string text;
    for (int i = 1; i <= 30; ++i) text += i == 14 ? "\r\n" : "line " + std::to_string(i) + "\r\n";
    std::string err;
    ASSERT_TRUE(write_file(dir_ / "a.ts", text, &err));
    ASSERT_TRUE(write_file(dir_ / "bad.ts", "\xff\xfe\n", &err));
    // The first root does not exist, so resolution has to go on to the second.
    roots_ = {dir_ / "missing-root", dir_};
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string excerpt(const std::string& path, uint32_t start, uint32_t end) {
    // A finding from `start` to `end` with end - start + 1 lines and confidence 90.
    Finding f = testing::make_finding(Category::UnusedSymbol, path, "x", SymbolKind::Variable, {start, 0, 0},
                                      {end, 0, 0}, end - start + 1, 90, {}, "m");
    Summary s;
    ReportContext context{roots_, s, {}};
    std::string out = console_full_text(std::span<const Finding>(&f, 1), context, true);
    // Keep only what follows the finding's own line.
    size_t from = out.find("lines\n") + 6;
    return out.substr(from, out.find("\nFound") - from);
  }

  fs::path dir_;
  std::vector<fs::path> roots_;
};

TEST_F(ExcerptTest, LinesAndEllipsis) {
  // Five spaces, the number right-aligned in five columns, then one space: eight spaces before
  // "20".
  EXPECT_EQ(excerpt("a.ts", 20, 21), "        20 line 20\n        21 line 21\n");
  std::string long_one = excerpt("a.ts", 15, 30);
  EXPECT_TRUE(long_one.starts_with("        15 line 15\n"));
  EXPECT_TRUE(long_one.ends_with("        24 line 24\n       ...  \n"));
  EXPECT_EQ(excerpt("a.ts", 15, 24).find("..."), std::string::npos);
  // The ellipsis line is 13 bytes: five spaces, "  ...  " and a line feed.
  EXPECT_EQ(excerpt("a.ts", 15, 24).size(), long_one.size() - 13);
  // An empty last line of the excerpt is not printed; an inner one is.
  EXPECT_EQ(excerpt("a.ts", 12, 14), "        12 line 12\n        13 line 13\n");
  EXPECT_EQ(excerpt("a.ts", 13, 15), "        13 line 13\n        14 \n        15 line 15\n");
  // Past the end of the file, missing files and non-UTF-8 text: nothing.
  EXPECT_EQ(excerpt("a.ts", 30, 33), "        30 line 30\n");
  EXPECT_EQ(excerpt("a.ts", 31, 33), "");
  EXPECT_EQ(excerpt("nope.ts", 1, 2), "");
  EXPECT_EQ(excerpt("bad.ts", 1, 1), "");
}

// A minified line is cut, so a one-line file with thousands of findings
// is not printed whole under every one of them. The cut never splits a
// character.
TEST_F(ExcerptTest, LongLineIsCut) {
  // One byte plus 400 two-byte characters makes 801 bytes, well over the limit.
  std::string long_line = "a";
  for (int i = 0; i < 400; ++i) long_line += "\xc3\xa9";  // two bytes each
  std::string limit_line(kExcerptLineLimit, 'b');
  std::string err;
  ASSERT_TRUE(write_file(dir_ / "long.js", long_line + "\n" + limit_line + "\n", &err));
  std::string cut = "a";
  while (cut.size() + 2 <= kExcerptLineLimit) cut += "\xc3\xa9";
  EXPECT_EQ(excerpt("long.js", 1, 2), "         1 " + cut + "...\n         2 " + limit_line + "\n");
}

TEST(ResolveSourcePath, OwnPathThenRoots) {
  std::vector<fs::path> roots{testing::testdata_dir() / "nope", testing::testdata_dir() / "project"};
  // The first root does not hold the file, the second does; "src" names a directory, which is not
  // a regular file.
  EXPECT_EQ(resolve_source_path("src/util.ts", roots), roots[1] / "src/util.ts");
  EXPECT_EQ(resolve_source_path("src", roots), std::nullopt);  // a directory
  std::string own = (testing::testdata_dir() / "project/src/widget.ts").string();
  EXPECT_EQ(resolve_source_path(own, {}), fs::path(own));
}

TEST(Ai, Limit) {
  std::vector<Finding> findings(250, testing::make_finding(Category::UnusedImport, "a.ts", "x", SymbolKind::Import,
                                                           {1, 0, 0}, {1, 1, 1}, 1, 100, {}, "`x` is imported but never used"));
  Summary s;
  s.by_category = {{Category::UnusedImport, 250, 250}};
  std::string text = ai_text(findings, s);
  EXPECT_TRUE(text.starts_with("velko dead code report \u2014 250 findings across 0 files (0.0% of 0 lines)\n"));
  // Two header lines, 200 finding lines and one line counting the other 250 - 200 = 50.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 200 + 1);
  EXPECT_TRUE(text.ends_with("\n... and 50 more; re-run with -r json for the full list.\n"));
  findings.resize(200);
  text = ai_text(findings, s);
  // At exactly the limit no trailing line is added.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 200);
  EXPECT_EQ(text.find("more;"), std::string::npos);
}

TEST(Xcode, SeverityAndLine) {
  std::vector<Finding> findings{
      testing::make_finding(Category::UnusedSymbol, "a.ts", "x", SymbolKind::Variable, {0, 0, 0}, {0, 0, 0}, 1, 89,
                            {}, "m1"),
      testing::make_finding(Category::UnusedSymbol, "a.ts", "y", SymbolKind::Variable, {7, 4, 0}, {7, 5, 0}, 1, 90,
                            {}, "m2"),
  };
  EXPECT_EQ(xcode_text(findings),
            "a.ts:1:1: warning: m1 [velko.unused-symbol]\na.ts:7:5: error: m2 [velko.unused-symbol]\n");
  EXPECT_EQ(xcode_text({}), "");
}

// Names and paths come from the repository: their control characters are
// shown, never sent to the terminal, in all four console reporters.
TEST(ConsoleText, ControlCharactersAreShown) {
  // A raw line feed in this path would start what reads as another finding line of the listing.
  Finding file = testing::make_finding(Category::UnusedFile, "src/\n - forged.ts", "", SymbolKind::None, {1, 0, 0},
                                       {1, 0, 0}, 1, 95, {}, "file `src/\n - forged.ts` is never imported");
  Finding exp = testing::make_finding(Category::UnusedExport, "src/\x1b]0;TITLE\x07.ts", "a", SymbolKind::Variable,
                                      {2, 4, 4}, {2, 5, 5}, 1, 95, {}, "export `\x1b[2J` is never imported");
  exp.exported_as = "\x1b[2J";
  std::vector<Finding> findings{file, exp};
  Summary s;
  s.unparsed = 1;
  s.unparsed_files = {"bad\rname.ts"};
  ReportContext context{{}, s, {}};
  std::string console = console_text(findings, context, true);
  EXPECT_NE(console.find(" - src/\\n - forged.ts  certain 95%"), std::string::npos) << console;
  EXPECT_NE(console.find(" - variable src/\\x1b]0;TITLE\\x07.ts:2:5 a (exported as \\x1b[2J)  certain 95%"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("   - bad\\rname.ts\n"), std::string::npos) << console;
  // Neither path names a file, so "console-full" adds no excerpt and its text equals that of
  // "console".
  EXPECT_EQ(console_full_text(findings, context, true), console);
  EXPECT_EQ(xcode_text(findings),
            "src/\\n - forged.ts:1:1: error: file `src/\\n - forged.ts` is never imported [velko.unused-file]\n"
            "src/\\x1b]0;TITLE\\x07.ts:2:5: error: export `\\x1b[2J` is never imported [velko.unused-export]\n");
  std::string ai = ai_text(findings, s);
  EXPECT_NE(ai.find("unused-export src/\\x1b]0;TITLE\\x07.ts:2:5 confidence=95 export `\\x1b[2J` is never imported\n"),
            std::string::npos)
      << ai;
  // None of the three texts holds a raw escape, bell or carriage return.
  for (const std::string& text : {console, ai, xcode_text(findings)}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
  }
}

// A long listing formatted in parts on a pool reads as one formatted on
// this thread.
TEST(ConsoleText, PartsOnAPoolKeepTheOrder) {
  std::vector<Finding> findings;
  // Every third finding is an unused file with an empty name, the others exports, so both line
  // forms appear in every stretch of the listing.
  for (int i = 0; i < 30000; ++i) {
    findings.push_back(testing::make_finding(i % 3 ? Category::UnusedExport : Category::UnusedFile,
                                             "src/f" + std::to_string(i) + ".ts", i % 3 ? "x" : "", SymbolKind::None,
                                             {1, 0, 0}, {2, 0, 0}, 2, 95, {}, ""));
  }
  Summary s;
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(3, 0, &err);
  ASSERT_TRUE(pool) << err;
  ReportContext one{{}, s, {}};
  ReportContext parts{{}, s, {}, pool.get()};
  // The text formatted in parts on the pool must equal the one formatted on this thread, so the
  // parts are joined in finding order.
  EXPECT_EQ(console_text(findings, parts, true), console_text(findings, one, true));
}

TEST(Visible, Escapes) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"plain/été.ts", "plain/été.ts"},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {std::string_view("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
      {"csi\xc2\x9b" "2J next\xc2\xa0", "csi\\u009b2J next\xc2\xa0"},  // C1 shown; a no-break space stays
      {"cut\xc2", "cut\xc2"},
      // Bidirectional embeddings, overrides and isolates, at both ends of
      // their two ranges; their neighbours and other typography stay.
      {"a\u202a\u202bb\u202c\u202d\u202e.ts", "a\\u202a\\u202bb\\u202c\\u202d\\u202e.ts"},
      {"\u2066x\u2067\u2068y\u2069", "\\u2066x\\u2067\\u2068y\\u2069"},
      {"\u2029\u202f\u2065\u206a \u2014 \u201cq\u201d", "\u2029\u202f\u2065\u206a \u2014 \u201cq\u201d"},
      {"cut\xe2\x80", "cut\xe2\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visible(c.text), c.shown) << c.text;
    // Text counts as shown as it is exactly when escaping would change nothing.
    EXPECT_EQ(visible_as_is(c.text), c.text == c.shown) << c.text;
    // kVisibleGrowth bytes of room per input byte are enough for write_visible, which returns the
    // end of what it wrote.
    std::string room(kVisibleGrowth * c.text.size(), '.');
    EXPECT_EQ(std::string_view(room.data(), write_visible(room.data(), c.text)), c.shown) << c.text;
  }
  std::string line;
  // With tabs kept, the tab is copied but the escape byte is still shown as \x1b.
  append_visible(&line, "\tindent\x1b[0m", true);
  EXPECT_EQ(line, "\tindent\\x1b[0m");
}

// Excerpt lines keep their tabs; other control characters are shown.
TEST_F(ExcerptTest, ControlCharactersInSource) {
  std::string err;
  ASSERT_TRUE(write_file(dir_ / "esc.ts", "\tconst x = '\x1b]0;pwned\x07';\n", &err));
  EXPECT_EQ(excerpt("esc.ts", 1, 1), "         1 \tconst x = '\\x1b]0;pwned\\x07';\n");
}

// A standard output whose reader has gone fails the console reporter with
// the system's error instead of killing the run.
TEST(ConsoleText, ClosedStandardOutputFailsTheReporter) {
  // The pipe's read end is closed and standard output pointed at its write end; SIGPIPE is ignored
  // so that the write fails with EPIPE instead of ending the process, and both are restored before
  // the checks.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::fflush(stdout);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(fds[1], STDOUT_FILENO);
  ::close(fds[1]);
  auto old_handler = ::signal(SIGPIPE, SIG_IGN);
  ReportResult result = print_console_text("No dead code found.\n");
  ::signal(SIGPIPE, old_handler);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->kind, ReporterError::Kind::Io);
  EXPECT_EQ(result->message, "Broken pipe (os error 32)");
  // With nothing to print, no error comes back.
  EXPECT_FALSE(print_console_text(""));
}

}  // namespace
}  // namespace vrn
