// What the registry makes its reporters from, one entry per writer file:
// the console writers' makers and the report files.
#pragma once

#include <memory>
#include <string_view>

#include "reporter/report_file.h"
#include "reporter/reporter.h"

namespace vrn {

std::unique_ptr<Reporter> make_console_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_console_full_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_ai_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_xcode_reporter(const ReporterOptions& options);

extern const ReportFile kJsonFile;
extern const ReportFile kXmlFile;
extern const ReportFile kCsvFile;
extern const ReportFile kSarifFile;
extern const ReportFile kCodeClimateFile;
extern const ReportFile kOpenMetricsFile;
extern const ReportFile kBadgeFile;
extern const ReportFile kMarkdownFile;
extern const ReportFile kHtmlFile;

}  // namespace vrn
