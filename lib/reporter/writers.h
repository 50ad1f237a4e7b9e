// The makers of the registry's reporters, one per writer file.
#pragma once

#include <memory>
#include <string_view>

#include "reporter/reporter.h"

namespace vrn {

std::unique_ptr<Reporter> make_console_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_console_full_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_ai_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_xcode_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_json_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_csv_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_xml_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_sarif_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_codeclimate_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_openmetrics_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_badge_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_markdown_reporter(const ReporterOptions& options);
std::unique_ptr<Reporter> make_html_reporter(const ReporterOptions& options);

}  // namespace vrn
