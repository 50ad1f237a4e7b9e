// The registry: every reporter name, aliases included, with its maker.
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

// Succeeds without writing anything; the empty result means no error.
class SilentReporter final : public Reporter {
 public:
  ReportResult report(const FindingList&, const ReportContext&, const fs::path&) override { return {}; }
  std::string_view name() const override { return "silent"; }
};

class ThresholdReporter final : public Reporter {
 public:
  explicit ThresholdReporter(std::optional<double> limit) : limit_(limit) {}
  // Fails only when the percentage is strictly above the limit: 10.01 against 10 fails, 10 against
  // 10 passes, and with no limit set every run passes.
  ReportResult report(const FindingList&, const ReportContext& context, const fs::path&) override {
    // NaN on either side compares false, so it never fails the check.
    if (limit_ && context.summary.percentage > *limit_) {
      // The error carries both values, though display() shows only a fixed message for this kind.
      return ReporterError::threshold(context.summary.percentage, *limit_);
    }
    return {};
  }
  std::string_view name() const override { return "threshold"; }

 private:
  std::optional<double> limit_;
};

using Maker = std::unique_ptr<Reporter> (*)(const ReporterOptions&);

// Each instantiation turns one ReportFile into a plain function with the Maker signature, so file
// formats share the table with the other makers.
template <const ReportFile& kFile>
std::unique_ptr<Reporter> make_file(const ReporterOptions& options) {
  return make_file_reporter(kFile, options);
}

std::unique_ptr<Reporter> make_silent(const ReporterOptions&) { return std::make_unique<SilentReporter>(); }
std::unique_ptr<Reporter> make_threshold(const ReporterOptions& options) {
  return std::make_unique<ThresholdReporter>(options.threshold);
}

struct Entry {
  std::string_view name;
  Maker make;
};

// The 15 registry names in their order, each followed by its aliases.
constexpr Entry kReporters[] = {
    {"console", make_console_reporter},
    {"console-full", make_console_full_reporter},
    {"full", make_console_full_reporter},
    {"consoleFull", make_console_full_reporter},
    {"json", make_file<kJsonFile>},
    {"xml", make_file<kXmlFile>},
    {"csv", make_file<kCsvFile>},
    {"sarif", make_file<kSarifFile>},
    {"codeclimate", make_file<kCodeClimateFile>},
    {"gitlab", make_file<kCodeClimateFile>},
    {"openmetrics", make_file<kOpenMetricsFile>},
    {"badge", make_file<kBadgeFile>},
    {"xcode", make_xcode_reporter},
    {"threshold", make_threshold},
    {"markdown", make_file<kMarkdownFile>},
    {"ai", make_ai_reporter},
    {"html", make_file<kHtmlFile>},
    {"silent", make_silent},
};

// Every name the table accepts, aliases included, in table order; it is built at compile time from
// the same table, so the two cannot drift apart.
constexpr auto kNames = [] {
  std::array<std::string_view, std::size(kReporters)> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kReporters[i].name;
  return names;
}();

}  // namespace

// Threshold breaks out of the switch to the fixed text below, as does any value outside the three
// listed kinds.
std::string ReporterError::display() const {
  switch (kind) {
    case Kind::Io:
      return "I/O error in reporter: " + message;
    case Kind::Format:
      return "Format error in reporter: " + message;
    case Kind::Threshold:
      break;
  }
  return "threshold exceeded";
}

std::span<const std::string_view> known_reporter_names() { return kNames; }

// Linear search with an exact, case-sensitive comparison, so "Console" or " console" match
// nothing; an unknown name gives nullptr.
std::unique_ptr<Reporter> create_reporter(std::string_view name, const ReporterOptions& options) {
  for (const Entry& e : kReporters) {
    // An alias shares the maker of its main name, so "full" yields a reporter whose name() is
    // "console-full".
    if (e.name == name) return e.make(options);
  }
  return nullptr;
}

}  // namespace vrn
