/*
 * Drives each reporter the way a run does, through create_reporter with stdout captured, and
 * compares its printed text or written file with a golden copy through expect_golden.
 * Console-style reporters are checked with colours on and off and must write no file; file
 * reporters must print a "saved to" line, green unless colours are off, and create missing
 * directories. Further tests cover the version in SARIF and HTML, name and alias lookup, and the
 * threshold check.
 */
#include "reporter/reporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "reporter/test_support.h"
#include "support/file.h"

namespace vrn {
namespace {

using testing::expect_golden;

// A fresh directory per instance, named from the process id and a counter so instances and
// parallel test processes do not collide; anything left under that name is removed first, and
// everything is removed on destruction.
class TempDir {
 public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("velko-reporter-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

struct ReporterRun {
  std::string stdout_text;
  ReportResult result;
};

// The output path goes both into the options and to report(). The context uses fixed sample roots
// and a fixed elapsed time so the output can match the goldens; an unknown name is recorded as a
// failure and yields an empty run.
ReporterRun run_reporter(std::string_view name, bool no_colors, std::span<const Finding> findings, const Summary& summary,
                 const fs::path& out_dir) {
  ReporterOptions options = ReporterOptions::make(out_dir);
  options.no_colors = no_colors;
  std::unique_ptr<Reporter> reporter = create_reporter(name, options);
  EXPECT_TRUE(reporter) << name;
  if (!reporter) return {};
  ReportContext context{testing::sample_roots(), summary, Elapsed{1, 234567890}};
  ::testing::internal::CaptureStdout();
  ReportResult result = reporter->report(findings, context, out_dir);
  return {::testing::internal::GetCapturedStdout(), result};
}

// A failed read is recorded and returns empty text, so the golden comparison fails as well.
std::string read(const fs::path& path) {
  std::string text;
  EXPECT_TRUE(read_file(path, &text).ok()) << path;
  return text;
}

// Every reporter of the sample run, colours on and off, against the golden
// files; the file reporters' "saved to" line is checked here.
TEST(Reporters, GoldenSampleRun) {
  std::vector<Finding> findings = testing::sample_findings();
  Summary summary = testing::sample_summary();
  struct Case {
    std::string_view reporter;
    std::string plain_golden;
    std::string color_golden;
  } cases[] = {
      {"console", "console.plain.txt", "console.color.txt"},
      {"console-full", "console-full.plain.txt", "console-full.color.txt"},
      {"ai", "ai.txt", "ai.txt"},
      {"xcode", "xcode.txt", "xcode.txt"},
  };
  // ai and xcode use one golden for both runs, so the colour setting must not change their output.
  for (const Case& c : cases) {
    TempDir dir;
    ReporterRun plain = run_reporter(c.reporter, true, findings, summary, dir.path() / "report");
    ReporterRun color = run_reporter(c.reporter, false, findings, summary, dir.path() / "report");
    EXPECT_FALSE(plain.result) << c.reporter;
    EXPECT_FALSE(color.result) << c.reporter;
    expect_golden(c.plain_golden, plain.stdout_text);
    expect_golden(c.color_golden, color.stdout_text);
    // Console-style reporters only print; nothing may appear at the output path.
    EXPECT_FALSE(fs::exists(dir.path() / "report")) << c.reporter << " wrote a file";
  }

  struct FileCase {
    std::string_view reporter;
    std::string file;
    std::string label;
  } file_cases[] = {
      {"json", "velko-report.json", "Dead code JSON"},
      {"csv", "velko-report.csv", "Dead code CSV"},
  };
  for (const FileCase& c : file_cases) {
    for (bool no_colors : {true, false}) {
      TempDir dir;
      // Two missing levels below the temp directory, so the reporter has to create them.
      fs::path out = dir.path() / "nested" / "report";
      ReporterRun run = run_reporter(c.reporter, no_colors, findings, summary, out);
      EXPECT_FALSE(run.result) << c.reporter;
      std::string line = c.label + " report saved to " + (out / c.file).string();
      // With colours on, the line is wrapped in ESC[32m (green) and ESC[39m (default foreground).
      EXPECT_EQ(run.stdout_text, no_colors ? line + "\n" : "\x1b[32m" + line + "\x1b[39m\n");
      expect_golden(c.file, read(out / c.file));
    }
  }
}

TEST(Reporters, GoldenEmptyRun) {
  Summary summary = testing::empty_summary();
  TempDir dir;
  for (std::string_view name : {"console", "console-full", "ai", "xcode"}) {
    // The directory is shared: these reporters write nothing there, and the JSON and CSV files
    // have different names.
    ReporterRun run = run_reporter(name, true, {}, summary, dir.path());
    expect_golden("empty/" + std::string(name) + ".txt", run.stdout_text);
  }
  run_reporter("json", true, {}, summary, dir.path());
  run_reporter("csv", true, {}, summary, dir.path());
  expect_golden("empty/velko-report.json", read(dir.path() / "velko-report.json"));
  expect_golden("empty/velko-report.csv", read(dir.path() / "velko-report.csv"));
}

// The file formats on the sample run with its edge cases added, and on an
// empty run: each file against its golden copy, with its "saved to" line.
TEST(Reporters, GoldenFileFormats) {
  std::vector<Finding> findings = testing::format_findings();
  Summary summary = testing::format_summary();
  Summary empty = testing::empty_summary();
  struct Case {
    std::string_view reporter;
    std::string file;
    std::string label;
  } cases[] = {
      {"xml", "velko-report.xml", "Dead code XML"},
      {"sarif", "velko-report.sarif", "Dead code SARIF"},
      {"codeclimate", "velko-codeclimate.json", "Dead code Code Climate"},
      {"gitlab", "velko-codeclimate.json", "Dead code Code Climate"},
      {"openmetrics", "velko-report.txt", "Dead code OpenMetrics"},
      {"badge", "velko-badge.svg", "Dead code badge"},
      {"markdown", "velko-report.md", "Dead code Markdown"},
      {"html", "velko-report.html", "Dead code HTML"},
  };
  // Each format runs twice into one directory: first the edge-case findings with colours, then an
  // empty run without colours that overwrites the same file. The "gitlab" alias must give the same
  // file and label as "codeclimate".
  for (const Case& c : cases) {
    TempDir dir;
    fs::path out = dir.path() / "out";
    ReporterRun run = run_reporter(c.reporter, false, findings, summary, out);
    EXPECT_FALSE(run.result) << c.reporter;
    EXPECT_EQ(run.stdout_text, "\x1b[32m" + c.label + " report saved to " + (out / c.file).string() + "\x1b[39m\n");
    expect_golden("formats/" + c.file, read(out / c.file));

    ReporterRun none = run_reporter(c.reporter, true, {}, empty, out);
    EXPECT_FALSE(none.result) << c.reporter;
    EXPECT_EQ(none.stdout_text, c.label + " report saved to " + (out / c.file).string() + "\n");
    expect_golden("empty/" + c.file, read(out / c.file));
  }
}

// The version a run hands over reaches the SARIF driver and the HTML
// footer, escaped where markup could break.
TEST(Reporters, VersionInSarifAndHtml) {
  TempDir dir;
  ReporterOptions options = ReporterOptions::make(dir.path());
  // Markup characters in the version: SARIF keeps them raw inside a JSON string, while HTML must
  // escape them.
  options.version = "1.2.3-<rc>&";
  options.no_colors = true;
  Summary summary = testing::empty_summary();
  ReportContext context{{}, summary, {}};
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(create_reporter("sarif", options)->report({}, context, dir.path()));
  EXPECT_FALSE(create_reporter("html", options)->report({}, context, dir.path()));
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(read(dir.path() / "velko-report.sarif").find("\"version\": \"1.2.3-<rc>&\"\n"), std::string::npos);
  EXPECT_NE(read(dir.path() / "velko-report.html").find("<footer>Generated by velko 1.2.3-&lt;rc&gt;&amp;</footer>"),
            std::string::npos);
}

// Each name, alias included, must resolve to a reporter whose name() is the main name; lookup is
// exact, so a changed case, a leading space or an empty name gives no reporter.
TEST(Registry, NamesAndAliases) {
  ReporterOptions options = ReporterOptions::make("report");
  struct Case {
    std::string_view asked;
    std::string_view name;  // empty: unknown
  } cases[] = {
      {"console", "console"},     {"console-full", "console-full"}, {"full", "console-full"},
      {"consoleFull", "console-full"}, {"gitlab", "codeclimate"},   {"codeclimate", "codeclimate"},
      {"json", "json"},           {"csv", "csv"},                   {"ai", "ai"},
      {"xcode", "xcode"},         {"threshold", "threshold"},       {"silent", "silent"},
      {"sarif", "sarif"},         {"xml", "xml"},                   {"openmetrics", "openmetrics"},
      {"badge", "badge"},         {"markdown", "markdown"},         {"html", "html"},
      {"Console", ""},            {" console", ""},                 {"", ""},
      {"console-Full", ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Reporter> r = create_reporter(c.asked, options);
    if (c.name.empty()) {
      EXPECT_FALSE(r) << c.asked;
    } else {
      ASSERT_TRUE(r) << c.asked;
      EXPECT_EQ(r->name(), c.name) << c.asked;
    }
  }
  // 15 main names plus the three aliases full, consoleFull and gitlab.
  EXPECT_EQ(known_reporter_names().size(), 18u);
  for (std::string_view name : known_reporter_names()) EXPECT_TRUE(create_reporter(name, options)) << name;
}

// A run fails only for a percentage strictly above the limit: 10.01 over 10 fails, equality
// passes, 0 over -1 fails, and a NaN limit or percentage never fails because every comparison with
// NaN is false.
TEST(Registry, Threshold) {
  struct Case {
    std::optional<double> limit;
    double percentage;
    bool fails;
  } cases[] = {
      {10.0, 10.0, false}, {10.0, 10.01, true},  {std::nullopt, 100.0, false}, {-1.0, 0.0, true},
      {100.0, 100.0, false}, {std::nan(""), 50.0, false}, {5.0, std::nan(""), false},
  };
  for (const Case& c : cases) {
    ReporterOptions options = ReporterOptions::make("report");
    options.threshold = c.limit;
    Summary summary;
    summary.percentage = c.percentage;
    ReportContext context{{}, summary, {}};
    ::testing::internal::CaptureStdout();
    ReportResult r = create_reporter("threshold", options)->report({}, context, "report");
    // The threshold reporter prints nothing, whether it passes or fails.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r.has_value(), c.fails) << c.percentage;
    if (r) {
      EXPECT_EQ(r->kind, ReporterError::Kind::Threshold);
      // The error keeps the measured percentage and the limit for the caller.
      EXPECT_EQ(r->actual, c.percentage);
      EXPECT_EQ(r->limit, *c.limit);
    }
  }
}

}  // namespace
}  // namespace vrn
