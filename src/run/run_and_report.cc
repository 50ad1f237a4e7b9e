#include "run/run_and_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "finder/worker_pool.h"
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/reporter.h"
#include "run/unreadable_warnings.h"
#include "support/release.h"
#include "support/step_timer.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr std::string_view kConsoleGroup[] = {"console", "console-full", "full", "consoleFull",
                                              "ai",      "xcode",        "silent"};

// Everything a reporter call needs, and the two flags the calls may raise.
struct RunContext {
  ReporterOptions options;
  FindingList findings;
  const Summary& summary;
  Elapsed elapsed;
  const std::vector<fs::path>& roots;
  const fs::path& output_dir;
  WorkerPool* pool;
  bool failed = false;   // a reporter failed to write
  bool tripped = false;  // the threshold was exceeded
};

// The lines quote reporter names and the output directory, as typed.
void print_err(const std::string& text) {
  std::string line = visible(text);
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Both figures with enough digits to read differently: a share of 10 over
// a threshold of 9.99 is not "10.0% over 10.0%".
std::string threshold_message(double actual, double limit) {
  auto [shown_actual, shown_limit] = format_apart(actual, limit);
  return "ERROR: velko found too much dead code (" + shown_actual + "%) over threshold (" + shown_limit + "%)";
}

std::string_view alias_target(std::string_view name) {
  if (name == "full" || name == "consoleFull") return "console-full";
  if (name == "gitlab") return "codeclimate";
  return name;
}

// The reporters that format their findings in parts on the pool.
bool formats_on_pool(std::string_view reporter) {
  constexpr std::string_view kOnPool[] = {"console", "json", "sarif", "codeclimate", "csv", "xml", "markdown", "html"};
  return std::find(std::begin(kOnPool), std::end(kOnPool), reporter) != std::end(kOnPool);
}

void run_reporters(const std::vector<std::string>& names, RunContext* run) {
  StepTimer timer("velko::report");
  for (const std::string& name : names) {
    std::unique_ptr<Reporter> reporter = create_reporter(alias_target(name), run->options);
    if (!reporter) {
      print_err("Warning: unknown reporter '" + name + "'");
      continue;
    }
    ReportContext context{run->roots, run->summary, run->elapsed, run->pool};
    ReportResult result = reporter->report(run->findings, context, run->output_dir);
    std::fflush(stdout);
    timer.step(reporter->name(), formats_on_pool(reporter->name()) ? StepThreads::Pool : StepThreads::One);
    if (!result) continue;
    if (result->kind == ReporterError::Kind::Threshold) {
      print_err(threshold_message(result->actual, result->limit));
      run->tripped = true;
    } else {
      print_err("Reporter '" + name + "' error: " + result->display());
      run->failed = true;
    }
  }
}

}  // namespace

bool writes_to_stdout(std::string_view name) {
  for (std::string_view n : kConsoleGroup) {
    if (n == name) return true;
  }
  return false;
}

std::pair<std::vector<std::string>, std::vector<std::string>> partition_reporters(
    const std::vector<std::string>& names) {
  std::pair<std::vector<std::string>, std::vector<std::string>> out;
  for (const std::string& n : names) (writes_to_stdout(n) ? out.first : out.second).push_back(n);
  return out;
}

std::string framework_label(const FrameworkInForce& framework) {
  if (framework.dir.empty()) return framework.name;
  return framework.name + " (" + utf8_lossy(framework.dir) + ")";
}

int run_and_report(const Settings& settings) {
  StepTimer timer("velko::run");
  auto started = std::chrono::steady_clock::now();
  // Nothing reads the run's records after the reports, and the exit
  // returns their memory at once: they are not freed one by one.
  // The pool serves the analysis, then the reports that format in parts.
  std::unique_ptr<WorkerPool> pool = build_pool(settings.workers);
  timer.step("start pool", StepThreads::One, std::to_string(pool->threads()) + " threads");
  const AnalysisResult& result = keep_until_exit(analyze_project(settings, pool.get()));
  timer.step("analysis", StepThreads::Pool);
  auto took = std::chrono::steady_clock::now() - started;
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
  Elapsed elapsed{static_cast<uint64_t>(nanos / 1000000000), static_cast<uint32_t>(nanos % 1000000000)};
  // Before the reports, which count what could not be read as unparsed.
  for (const std::string& line : unreadable_warnings(result.unreadable)) print_err(line);

  ReporterOptions options = ReporterOptions::make(settings.output_dir);
  options.threshold = settings.threshold;
  options.version = settings.version;
  options.no_colors = settings.no_colors;

  bool check_on = settings.threshold.has_value();
  std::vector<std::string> names;
  for (const std::string& name : settings.reporters) {
    if (name == "threshold") check_on = true;
    if (settings.silent && writes_to_stdout(name)) continue;
    if (name == "threshold") continue;
    names.push_back(name);
  }
  auto [console, others] = partition_reporters(names);

  if (!result.frameworks.empty()) {
    for (const std::string& name : console) {
      if (name == "console" || name == "console-full" || name == "full" || name == "consoleFull") {
        std::string line = "Frameworks: ";
        for (size_t i = 0; i < result.frameworks.size(); ++i) {
          if (i) line += ", ";
          // A detection directory is named by the repository.
          line += visible(framework_label(result.frameworks[i]));
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        break;
      }
    }
  }

  RunContext run{options, result.findings, result.summary, elapsed, settings.paths, settings.output_dir, pool.get()};
  run_reporters(console, &run);
  run_reporters(others, &run);
  if (check_on) run_reporters({"threshold"}, &run);
  std::fflush(stdout);
  timer.step("reports", StepThreads::Pool);

  if (run.failed) {
    print_err("ERROR: a reporter failed to write its output (see the message above)");
    return 1;
  }
  if (run.tripped) return 1;
  if (settings.exit_code && result.findings.size() > 0) return *settings.exit_code;
  return 0;
}

}  // namespace vrn
