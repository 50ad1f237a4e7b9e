#include "reporter/report_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "reporter/style.h"
#include "support/file.h"
#include "support/path.h"

namespace vrn {

namespace {

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

bool names_directory(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir that accepts an existing directory; returns 0 or the errno.
int make_one(const fs::path& dir) {
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  int err = errno;
  if (err == EEXIST && names_directory(dir)) return 0;
  return err;
}

}  // namespace

bool create_directories(const fs::path& dir, std::string* err) {
  std::string text = dir.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty()) return true;
  // Walk up until a directory exists or can be made, then come back down;
  // a loop, so a deep path cannot exhaust the stack.
  std::vector<fs::path> missing;
  fs::path current(text);
  while (true) {
    int e = make_one(current);
    if (e == 0) break;
    fs::path parent = current.parent_path();
    if (e != ENOENT || parent.empty() || parent == current) {
      *err = os_error(e);
      return false;
    }
    missing.push_back(std::move(current));
    current = std::move(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    int e = make_one(*it);
    if (e != 0) {
      *err = os_error(e);
      return false;
    }
  }
  return true;
}

bool write_report_file(const fs::path& output_dir, std::string_view file_name, std::string_view content,
                       bool no_colors, std::string_view label, std::string* err) {
  if (!create_directories(output_dir, err)) return false;
  fs::path target = output_dir / fs::path(file_name);
  if (!write_file(target, content, err)) return false;
  std::string line;
  paint(&line, Style::Green, std::string(label) + " report saved to " + path_to_text(target), no_colors);
  line += '\n';
  write_stdout(line);
  return true;
}

namespace {

class FileReporter final : public Reporter {
 public:
  FileReporter(const ReportFile& file, const ReporterOptions& options)
      : file_(file), version_(options.version), no_colors_(options.no_colors) {}

  ReportResult report(std::span<const Finding> findings, const ReportContext& context,
                      const fs::path& output_dir) override {
    std::string text = file_.text(findings, context, version_);
    std::string err;
    if (!write_report_file(output_dir, file_.file_name, text, no_colors_, file_.label, &err)) {
      return ReporterError::io(err);
    }
    return {};
  }
  std::string_view name() const override { return file_.reporter; }

 private:
  const ReportFile& file_;
  std::string version_;
  bool no_colors_;
};

}  // namespace

std::unique_ptr<Reporter> make_file_reporter(const ReportFile& file, const ReporterOptions& options) {
  return std::make_unique<FileReporter>(file, options);
}

}  // namespace vrn
