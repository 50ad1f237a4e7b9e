// Writing one report file into the output directory and announcing it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "reporter/reporter.h"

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

// Creates the output directory, writes `content` to `file_name` in it with
// replace_report_file and prints "{label} report saved to {path}" on
// standard output (green unless `no_colors`). On failure sets `err` to the
// I/O error's text and prints nothing.
bool write_report_file(const fs::path& output_dir, std::string_view file_name, std::string_view content,
                       bool no_colors, std::string_view label, std::string* err);

// A reporter that writes one file into the output directory: it builds the
// whole text in memory, then writes and announces it; an I/O failure
// becomes ReporterError::Io.
class FileReporter : public Reporter {
 public:
  explicit FileReporter(bool no_colors) : no_colors_(no_colors) {}
  ReportResult report(std::span<const Finding> findings, const ReportContext& context,
                      const fs::path& output_dir) final;

 protected:
  virtual std::string_view file_name() const = 0;  // "velko-report.json"
  virtual std::string_view label() const = 0;      // "Dead code JSON"
  // The file's text, or the format error that keeps it from being written.
  virtual ReportResult content(std::span<const Finding> findings, const ReportContext& context,
                               std::string* out) const = 0;

 private:
  bool no_colors_;
};

}  // namespace vrn
