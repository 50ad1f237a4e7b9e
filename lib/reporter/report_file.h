// Writing one report file into the output directory and announcing it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "reporter/reporter.h"
#include "reporter/text_parts.h"

namespace vrn {

namespace fs = std::filesystem;

// Creates `dir` with every missing parent; an existing directory is fine.
// On failure sets `err` to the operating system's text.
bool create_directories(const fs::path& dir, std::string* err);

// Writes `content` to a new file in `output_dir` (an existing directory)
// and renames it over `file_name`, so the old report stays whole until the
// new one is. Refuses, with `err` set, a final name that is a symbolic link
// or anything but a regular file; on any failure the new file is removed.
bool replace_report_file(const fs::path& output_dir, std::string_view file_name, std::string_view content,
                         std::string* err);

// Hands `write` a sink that the text goes to, piece by piece; the text
// counts as whole once `write` returns true.
using TextWriter = std::function<bool(const TextSink& sink)>;

// replace_report_file with the text made as it is written.
bool replace_report_file(const fs::path& output_dir, std::string_view file_name, const TextWriter& write,
                         std::string* err);

// Creates the output directory, writes `content` to `file_name` in it with
// replace_report_file and prints "{label} report saved to {path}" on
// standard output (green unless `no_colors`). On failure sets `err` to the
// I/O error's text and prints nothing.
bool write_report_file(const fs::path& output_dir, std::string_view file_name, std::string_view content,
                       bool no_colors, std::string_view label, std::string* err);
bool write_report_file(const fs::path& output_dir, std::string_view file_name, const TextWriter& write,
                       bool no_colors, std::string_view label, std::string* err);

// One report file: the reporter's registry name, the file's name, the label
// of its "saved to" line and the function that writes its text to a sink.
struct ReportFile {
  std::string_view reporter;   // "json"
  std::string_view file_name;  // "velko-report.json"
  std::string_view label;      // "Dead code JSON"
  // `version` is the program's version, for the formats that name it.
  // Returns false when the sink refuses a piece.
  bool (*write)(const FindingList& findings, const ReportContext& context, std::string_view version,
                const TextSink& sink);
};

// A reporter that writes the file's text as it is made and announces it
// with write_report_file; an I/O failure becomes
// ReporterError::Io. It keeps the colour switch and the version of
// `options`.
std::unique_ptr<Reporter> make_file_reporter(const ReportFile& file, const ReporterOptions& options);

}  // namespace vrn
