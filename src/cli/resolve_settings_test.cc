/*
 * Tests settings resolution against a private temporary directory that stands in as the working
 * directory, with standard input replaced by text and a result the test can set. Each Resolve test
 * writes a configuration file there when it needs one, parses an argument list with
 * parse_arguments and resolves it. It then checks either the Settings or the issues rendered as
 * Warning and Error lines. The free-function tests at the end run parse_size, parse_formats_exts
 * and cli_or_config_list over tables of inputs.
 */
#include "cli/resolve_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "finder/test_tree.h"
#include "support/file.h"

namespace vrn {
namespace {

class Resolve : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name carries the process id so separate test processes do not share it, and it
    // is removed first so leftovers from an earlier run cannot leak in.
    dir_ = fs::temp_directory_path() / ("velko-resolve-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    env_.current_dir = dir_;
    // Every stdin read returns the fixture's text and result, so a test sets those before it
    // resolves.
    env_.read_stdin = [this](std::string* out) {
      *out = stdin_text_;
      return stdin_result_;
    };
  }
  void TearDown() override { fs::remove_all(dir_); }

  void config(std::string_view text) {
    std::string err;
    // An ASSERT inside a void helper returns only from the helper, not from the test.
    ASSERT_TRUE(write_file(dir_ / ".dormi.json", text, &err)) << err;
  }

  ResolvedSettings resolve(std::vector<std::string> args) {
    ParseOutcome parsed = parse_arguments(args);
    // Every argument list here must parse as a run; otherwise the failure shows the parser's text.
    EXPECT_EQ(parsed.kind, ParseOutcome::Kind::Run) << parsed.text;
    return resolve_settings(parsed.cli, env_);
  }

  // The issues as "Warning: ..." / "Error: ..." lines.
  std::vector<std::string> issues(std::vector<std::string> args) {
    std::vector<std::string> out;
    for (const ConfigIssue& i : resolve(std::move(args)).issues) {
      out.push_back((i.is_error ? "Error: " : "Warning: ") + i.message);
    }
    return out;
  }

  fs::path dir_;
  SettingsEnvironment env_;
  std::string stdin_text_;
  ReadResult stdin_result_;
};

using Lines = std::vector<std::string>;

TEST_F(Resolve, Defaults) {
  ResolvedSettings r = resolve({});
  // A bare run with no config file yields no issues.
  EXPECT_TRUE(r.issues.empty());
  const Settings& s = r.settings;
  EXPECT_EQ(s.categories, std::vector<Category>(kDefaultCategories.begin(), kDefaultCategories.end()));
  EXPECT_EQ(s.min_confidence, 60);
  EXPECT_EQ(s.reporters, Lines{"console"});
  EXPECT_EQ(s.output_dir, "report");
  EXPECT_EQ(s.version, "0.3.1");
  EXPECT_FALSE(s.threshold || s.max_size || s.workers || s.exit_code || s.rust_diagnostics);
  EXPECT_FALSE(s.no_colors);
  // NO_COLOR alone, with no flag, turns colors off.
  env_.no_color = true;
  EXPECT_TRUE(resolve({}).settings.no_colors);
}

// Every step's issue, in step order, from one command line.
TEST_F(Resolve, IssuesInStepOrder) {
  // Every step contributes in order. The empty name from Console,,json is kept and warned about,
  // and each missing path gets its own error.
  EXPECT_EQ(issues({"--config", "no-such.json", "--categories", "bogus,file-", "--min-confidence", "150",
                    "--threshold", "200", "--max-size", "lots", "--format", "cobol", "-r", "Console,,json",
                    "--no-frameworks", "--framework", "next", "--rust-diagnostics", "no-such.jsonl", "nope-1",
                    "nope-2"}),
            (Lines{
                "Error: no-such.json: No such file or directory (os error 2)",
                "Error: --categories: unknown category 'bogus': expected one of unused-file, unused-export, "
                "unused-symbol, unused-import, unused-member",
                "Error: --categories: unknown category 'file-': expected one of unused-file, unused-export, "
                "unused-symbol, unused-import, unused-member",
                "Warning: --min-confidence: 150 is above 100, which would hide every finding; using 100",
                "Warning: --threshold: 200 is outside 0-100",
                "Warning: --max-size: 'lots' is not a size like 500kb or 2mb; ignoring it",
                "Error: --format: 'cobol' is not a format velko analyzes (run --list to see them)",
                "Warning: unknown reporter 'Console'; it will be skipped",
                "Warning: unknown reporter ''; it will be skipped",
                "Warning: --no-frameworks turns --framework off as well",
                "Error: --rust-diagnostics: no-such.jsonl: No such file or directory (os error 2)",
                "Error: path does not exist: nope-1",
                "Error: path does not exist: nope-2",
            }));
}

TEST_F(Resolve, ConfigurationFailures) {
  config("{\"deadCode\": {\"minConfidence\": 70.5}}");
  std::string file = (dir_ / ".dormi.json").string();
  // The same bad file only warns when it is discovered, ending in ignoring it, but is an error
  // when named by --config.
  EXPECT_EQ(issues({}), Lines{"Warning: " + file +
                              ": \"deadCode\": invalid type: floating point `70.5`, expected u8; ignoring it"});
  EXPECT_EQ(issues({"--config", file}),
            Lines{"Error: " + file + ": \"deadCode\": invalid type: floating point `70.5`, expected u8"});
  // An unknown working directory means no discovery and just one warning.
  env_.current_dir.reset();
  env_.current_dir_error = "No such file or directory (os error 2)";
  EXPECT_EQ(issues({}), Lines{"Warning: No such file or directory (os error 2); ignoring it"});
}

TEST_F(Resolve, Categories) {
  // Covers all,file deduplicated, any casing of all, blanks falling back to defaults, repeated
  // --categories flags merged, config lists, an empty config list falling back to defaults, and
  // the command line replacing the config list.
  struct Case {
    std::vector<std::string> args;
    std::string_view config;
    std::vector<Category> expected;
  } cases[] = {
      {{"--categories", "all,file"}, "", {kAllCategories.begin(), kAllCategories.end()}},
      {{"--categories", "ALL"}, "", {kAllCategories.begin(), kAllCategories.end()}},
      {{"--categories", " , \t"}, "", {kDefaultCategories.begin(), kDefaultCategories.end()}},
      {{"--categories", "member", "--categories", " Files "}, "", {Category::UnusedFile, Category::UnusedMember}},
      {{}, R"({"deadCode": {"categories": ["imports", "exports"]}})", {Category::UnusedExport, Category::UnusedImport}},
      {{}, R"({"deadCode": {"categories": []}})", {kDefaultCategories.begin(), kDefaultCategories.end()}},
      {{"--categories", "member"}, R"({"deadCode": {"categories": ["file"]}})", {Category::UnusedMember}},
  };
  for (const Case& c : cases) {
    // The config file is removed before each case, so one case's config cannot carry into the
    // next.
    fs::remove(dir_ / ".dormi.json");
    if (!c.config.empty()) config(c.config);
    ResolvedSettings r = resolve(c.args);
    EXPECT_TRUE(r.issues.empty());
    EXPECT_EQ(r.settings.categories, c.expected) << c.config;
  }
}

TEST_F(Resolve, Precedence) {
  config(R"({"deadCode": {"minConfidence": 80, "minLines": 3, "entry": ["cfg.ts"], "ignore": [],
             "includeTests": true, "includeEntryExports": false, "threshold": 12.5}})");
  // The command line wins where it is given: 0 beats 80 and cli.ts replaces cfg.ts. Booleans are
  // OR-ed, so includeTests stays true from the config, and an empty ignore list present in the
  // config stays empty.
  ResolvedSettings r = resolve({"--min-confidence", "0", "--entry", "cli.ts", "--include-entry-exports"});
  EXPECT_TRUE(r.issues.empty());
  EXPECT_EQ(r.settings.min_confidence, 0);
  EXPECT_EQ(r.settings.min_lines, 3u);
  EXPECT_EQ(r.settings.entry, Lines{"cli.ts"});
  EXPECT_TRUE(r.settings.ignore.empty());
  EXPECT_TRUE(r.settings.include_tests);
  EXPECT_TRUE(r.settings.include_entry_exports);
  EXPECT_EQ(r.settings.threshold, 12.5);
  EXPECT_EQ(resolve({"--threshold", "3"}).settings.threshold, 3.0);

  // Out-of-range config values warn using the command-line flag names.
  config(R"({"deadCode": {"minConfidence": 200, "threshold": -0.5, "noFrameworks": true, "framework": ["nuxt"]}})");
  EXPECT_EQ(issues({}), (Lines{"Warning: --min-confidence: 200 is above 100, which would hide every finding; using 100",
                               "Warning: --threshold: -0.5 is outside 0-100",
                               "Warning: --no-frameworks turns --framework off as well"}));
  EXPECT_EQ(resolve({}).settings.threshold, -0.5);  // warned about, kept
}

TEST_F(Resolve, ThresholdTexts) {
  // Each shown text is how the parsed value is printed back: 1e3 appears as 1000.
  std::pair<std::string, std::string> cases[] = {
      {"-1", "-1"}, {"NaN", "NaN"}, {"inf", "inf"}, {"100.5", "100.5"}, {"1e3", "1000"}};
  for (const auto& [typed, shown] : cases) {
    EXPECT_EQ(issues({"--threshold", typed}), Lines{"Warning: --threshold: " + shown + " is outside 0-100"});
  }
  // Both ends of 0 to 100 are accepted.
  EXPECT_TRUE(issues({"--threshold", "0"}).empty());
  EXPECT_TRUE(issues({"--threshold", "100"}).empty());
  // NaN is warned about yet kept as the threshold.
  EXPECT_TRUE(std::isnan(*resolve({"--threshold", "NaN"}).settings.threshold));
}

TEST_F(Resolve, ExitCodeRange) {
  for (const char* bad : {"256", "-1", "1000"}) {
    EXPECT_EQ(issues({"--exit-code", bad}),
              Lines{std::string("Error: --exit-code: ") + bad + " is outside 0-255, the exit codes a process can return"});
  }
  // The limits 0 and 255 and a value between them are all accepted.
  for (const char* good : {"0", "1", "255"}) EXPECT_TRUE(issues({"--exit-code", good}).empty()) << good;
}

TEST_F(Resolve, FormatsAndReporters) {
  // mylang is accepted even though its --format comes before --formats-exts, because the
  // extensions are parsed first.
  EXPECT_TRUE(issues({"--format", "mylang", "--formats-exts", "mylang:my", "--format", "python"}).empty());
  EXPECT_EQ(issues({"--format", "python,jsx"}),
            Lines{"Error: --format: 'python,jsx' is not a format velko analyzes (run --list to see them)"});
  EXPECT_EQ(resolve({"--format", "vue", "--format", "vue"}).settings.formats, (Lines{"vue", "vue"}));
  // None of these names warns, so each one is a known reporter name.
  EXPECT_TRUE(issues({"-r", "consoleFull,gitlab,full,silent,threshold,ai,xcode,console-full"}).empty());
  ResolvedSettings r = resolve({"-r", "json, csv"});
  // The list is split on commas but not trimmed, so " csv" keeps its space and is the single
  // warning.
  EXPECT_EQ(r.settings.reporters, (Lines{"json", " csv"}));
  EXPECT_EQ(r.issues.size(), 1u);
}

TEST_F(Resolve, RustDiagnostics) {
  stdin_text_ = "{\"reason\":\"x\"}\n";
  ResolvedSettings from_stdin = resolve({"--rust-diagnostics", "-"});
  ASSERT_TRUE(from_stdin.settings.rust_diagnostics);
  EXPECT_EQ(from_stdin.settings.rust_diagnostics->text, stdin_text_);
  // Input from stdin carries no base directory.
  EXPECT_FALSE(from_stdin.settings.rust_diagnostics->base_dir);

  stdin_result_ = {ReadStatus::IoError, "Input/output error (os error 5)"};
  EXPECT_EQ(issues({"--rust-diagnostics", "-"}),
            Lines{"Error: --rust-diagnostics: could not read stdin: Input/output error (os error 5)"});
  // The config key with "-" also reads stdin and fails with the I/O result set above.
  config(R"({"deadCode": {"rust-diagnostics": "-"}})");
  EXPECT_EQ(issues({}).size(), 1u);

  std::string err;
  // A line that is not UTF-8 is the reader's to drop: the file still reads.
  ASSERT_TRUE(write_file(dir_ / "check.jsonl", "caf\xE9\nline\n", &err));
  ResolvedSettings from_file = resolve({"--rust-diagnostics", (dir_ / "check.jsonl").string()});
  EXPECT_TRUE(from_file.issues.empty());
  ASSERT_TRUE(from_file.settings.rust_diagnostics);
  EXPECT_EQ(from_file.settings.rust_diagnostics->text, "caf\xE9\nline\n");
  EXPECT_EQ(from_file.settings.rust_diagnostics->base_dir, dir_);

  // A bare file name reads from the working directory, whose name is ".".
  std::string bare = "velko-resolve-" + std::to_string(::getpid()) + ".jsonl";
  // Written relative to the process's working directory, so the bare name resolves there.
  ASSERT_TRUE(write_file(bare, "x", &err));
  ResolvedSettings local = resolve({"--rust-diagnostics", bare});
  fs::remove(bare);
  ASSERT_TRUE(local.settings.rust_diagnostics);
  EXPECT_EQ(local.settings.rust_diagnostics->base_dir, ".");

  // A pipe, as the shell's <(cargo check ...) names it, is read to its end.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "piped\n", 6), 6);
  ::close(fds[1]);
  // /dev/fd/N names the pipe's read end, which is read until the write end is closed.
  ResolvedSettings piped = resolve({"--rust-diagnostics", "/dev/fd/" + std::to_string(fds[0])});
  ::close(fds[0]);
  EXPECT_TRUE(piped.issues.empty());
  ASSERT_TRUE(piped.settings.rust_diagnostics);
  EXPECT_EQ(piped.settings.rust_diagnostics->text, "piped\n");
  EXPECT_EQ(piped.settings.rust_diagnostics->base_dir, "/dev/fd");

  // A directory fails to read and is reported with the operating system's text.
  EXPECT_EQ(issues({"--rust-diagnostics", dir_.string()}),
            Lines{"Error: --rust-diagnostics: " + dir_.string() + ": Is a directory (os error 21)"});

  // Input past 1 GiB is refused (a sparse file: nothing is read).
  const std::string huge = (dir_ / "huge.jsonl").string();
  {
    int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // One byte past the limit, held as a sparse file, triggers TooLarge without writing any data.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kRustDiagnosticsLimit) + 1), 0);
    ::close(fd);
  }
  const std::string too_much = "more than 1 GiB of compiler output; velko reads no more than that";
  EXPECT_EQ(issues({"--rust-diagnostics", huge}), Lines{"Error: --rust-diagnostics: " + huge + ": " + too_much});
  // The reader's own text for TooLarge is replaced by the one naming the limit.
  stdin_result_ = {ReadStatus::TooLarge, "file too large"};
  EXPECT_EQ(issues({"--rust-diagnostics", "-"}), Lines{"Error: --rust-diagnostics: could not read stdin: " + too_much});
}

// A scan path is an error unless it can be opened as the walk will open
// it; "does not exist" is said of a missing path alone.
TEST_F(Resolve, ScanPathsThatCannotBeRead) {
  TestTree tree;
  tree.write("open.js");
  tree.write("closed.js");
  tree.write("closed/src/a.js");
  tree.write("listed-only/a.js");
  tree.fifo("fifo.js");
  tree.link("nowhere", "dangling");
  tree.link("loop", "loop");
  // closed.js and closed lose every permission; the cases below expect Permission denied for them
  // and for paths beneath closed.
  fs::permissions(tree.path("closed.js"), fs::perms::none);
  fs::permissions(tree.path("closed"), fs::perms::none);
  // Listed but not entered: the walk names what it cannot read inside.
  fs::permissions(tree.path("listed-only"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string denied = ": Permission denied (os error 13)";
  struct Case {
    std::string path;
    std::string issue;  // empty: none
  } cases[] = {
      {tree.path("open.js"), ""},
      {tree.root(), ""},
      {tree.path("listed-only"), ""},
      {tree.path("fifo.js"), ""},  // looked up, never opened: it would wait for a writer
      {tree.path("missing"), "Error: path does not exist: " + tree.path("missing").native()},
      {tree.path("dangling"), "Error: path does not exist: " + tree.path("dangling").native()},
      {tree.path("closed"), "Error: cannot read " + tree.path("closed").native() + denied},
      {tree.path("closed/src"), "Error: cannot read " + tree.path("closed/src").native() + denied},
      {tree.path("closed.js"), "Error: cannot read " + tree.path("closed.js").native() + denied},
      {tree.path("open.js/x"), "Error: cannot read " + tree.path("open.js/x").native() + ": Not a directory (os error 20)"},
      {tree.path("loop"),
       "Error: cannot read " + tree.path("loop").native() + ": Too many levels of symbolic links (os error 40)"},
  };
  // Without paths the walk starts at ".": a working directory that cannot
  // be listed is refused as well.
  const fs::path saved = fs::current_path();
  // chdir into closed happens before the checks; inside records whether it worked, and the "."
  // case runs only then.
  const bool inside = ::chdir(tree.path("closed").c_str()) == 0;
  {
    ScopedUnprivileged unprivileged(tree);
    ASSERT_TRUE(unprivileged.ok());
    for (const Case& c : cases) {
      // Each path is resolved alone, so each one yields at most its own issue.
      EXPECT_EQ(issues({c.path}), c.issue.empty() ? Lines{} : Lines{c.issue}) << c.path;
    }
    if (inside) {
      // The default "." is reported by that name.
      EXPECT_EQ(issues({}), Lines{"Error: cannot read ." + denied});
    }
  }
  // Back in a readable working directory, the default "." raises nothing.
  fs::current_path(saved);
  EXPECT_EQ(issues({}), Lines{});
  // The directories get their permissions back so their contents can be removed.
  fs::permissions(tree.path("closed"), fs::perms::owner_all);
  fs::permissions(tree.path("listed-only"), fs::perms::owner_all);
}

TEST(ParseSize, Table) {
  // 0.4 rounds to 0 and 0.5 to 1, while 1e30gb and inf saturate. A bare suffix, a negative, nan,
  // nan(1), hex, kib and +-1 are all refused.
  std::pair<std::string_view, std::optional<uint64_t>> cases[] = {
      {"1.5mb", 1572864},
      {"  500KB ", 512000},
      {"2 g", 2147483648ull},
      {"10", 10},
      {"10b", 10},
      {"0.4", 0},
      {"0.5", 1},
      {"1e30gb", UINT64_MAX},
      {"inf", UINT64_MAX},
      {"+3k", 3072},
      {"b", std::nullopt},
      {"kb", std::nullopt},
      {"-1kb", std::nullopt},
      {"", std::nullopt},
      {"nan", std::nullopt},
      {"nan(1)", std::nullopt},
      {"0x10", std::nullopt},
      {"5 kib", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(parse_size(text), expected) << text;
}

TEST(ParseFormatsExts, Table) {
  // The empty piece between ;; and the blank extension after the last comma are dropped.
  EXPECT_EQ(parse_formats_exts("vue:vue2;;python: pyw , "),
            (FormatMap{{"vue", {"vue2"}}, {"python", {"pyw"}}}));
  // a: has no extension, :b has no format, c has no colon and d: has only blanks, so every piece
  // is skipped.
  EXPECT_EQ(parse_formats_exts("a:;:b;c;d: , ,"), FormatMap{});
  EXPECT_EQ(parse_formats_exts("a:x;a:y"), (FormatMap{{"a", {"y"}}}));
  // Extensions keep their case, and only the first colon splits a piece.
  EXPECT_EQ(parse_formats_exts("typescript:.MTS,cts:x"), (FormatMap{{"typescript", {".MTS", "cts:x"}}}));
}

TEST(CliOrConfigList, Precedence) {
  using L = std::vector<std::string>;
  EXPECT_EQ(cli_or_config_list({"a"}, L{"b"}), L{"a"});
  EXPECT_EQ(cli_or_config_list({}, L{"b"}), L{"b"});
  // A config list that is present but empty still yields an empty list.
  EXPECT_EQ(cli_or_config_list({}, L{}), L{});
  EXPECT_EQ(cli_or_config_list({}, std::nullopt), L{});
}

}  // namespace
}  // namespace vrn
