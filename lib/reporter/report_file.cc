#include "reporter/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "reporter/escape.h"
#include "reporter/style.h"
#include "support/file.h"
#include "support/path.h"

namespace vrn {

namespace {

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
      *err = os_error_text(e);
      return false;
    }
    missing.push_back(std::move(current));
    current = std::move(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    int e = make_one(*it);
    if (e != 0) {
      *err = os_error_text(e);
      return false;
    }
  }
  return true;
}

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, std::string_view content, std::string* err) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = os_error_text(errno);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new, empty file beside the report, created exclusively (never an entry
// that was already there, never through a link); its name goes to `name`.
int create_temporary(int dir_fd, std::string_view file_name, std::string* name, std::string* err) {
  static std::atomic<uint32_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name->assign(1, '.');
    name->append(file_name).append(".tmp-").append(std::to_string(::getpid()));
    name->append(1, '-').append(std::to_string(counter.fetch_add(1)));
    int fd = ::openat(dir_fd, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      *err = os_error_text(errno);
      return -1;
    }
  }
  *err = os_error_text(EEXIST);
  return -1;
}

// The new file until it is renamed over the report: removed on every other
// way out, an exception from the writer included (memory exhausted while
// the text was made), so that no half-written file stays beside the report.
struct Temporary {
  int dir_fd = -1;
  int fd = -1;
  std::string name;  // empty once renamed
  ~Temporary() {
    if (fd >= 0) ::close(fd);
    if (!name.empty()) ::unlinkat(dir_fd, name.c_str(), 0);
  }
};

}  // namespace

bool replace_report_file(const fs::path& output_dir, std::string_view file_name, std::string_view content,
                         std::string* err) {
  return replace_report_file(output_dir, file_name, [&](const TextSink& sink) { return sink(content); }, err);
}

bool replace_report_file(const fs::path& output_dir, std::string_view file_name, const TextWriter& write,
                         std::string* err) {
  Fd dir{::open(output_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) {
    *err = os_error_text(errno);
    return false;
  }
  const std::string name(file_name);
  // What stands at the final name now: a link is never written through and
  // never replaced, nor is anything but a regular file (a FIFO would block).
  struct stat st;
  if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    std::string shown = path_to_text(output_dir / fs::path(file_name));
    if (S_ISLNK(st.st_mode)) {
      *err = "refusing to replace " + shown + ": it is a symbolic link";
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      *err = os_error_text(EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      *err = "refusing to replace " + shown + ": it is not a regular file";
      return false;
    }
  } else if (errno != ENOENT) {
    *err = os_error_text(errno);
    return false;
  }
  // The new text goes to a file of its own, renamed over the old report
  // only once it is whole: a full disk leaves the previous report as it was.
  std::string created;
  Temporary temporary{dir.fd, create_temporary(dir.fd, file_name, &created, err), {}};
  if (temporary.fd < 0) return false;
  temporary.name = std::move(created);
  bool ok = write([&](std::string_view piece) { return write_all(temporary.fd, piece, err); });
  if (::close(std::exchange(temporary.fd, -1)) != 0 && ok) {
    *err = os_error_text(errno);
    ok = false;
  }
  if (ok && ::renameat(dir.fd, temporary.name.c_str(), dir.fd, name.c_str()) != 0) {
    *err = os_error_text(errno);
    ok = false;
  }
  if (ok) temporary.name.clear();  // it is the report now
  return ok;
}

bool write_report_file(const fs::path& output_dir, std::string_view file_name, std::string_view content,
                       bool no_colors, std::string_view label, std::string* err) {
  return write_report_file(output_dir, file_name, [&](const TextSink& sink) { return sink(content); }, no_colors,
                           label, err);
}

bool write_report_file(const fs::path& output_dir, std::string_view file_name, const TextWriter& write,
                       bool no_colors, std::string_view label, std::string* err) {
  if (!create_directories(output_dir, err)) return false;
  fs::path target = output_dir / fs::path(file_name);
  if (!replace_report_file(output_dir, file_name, write, err)) return false;
  std::string line;
  // The output directory is typed on the command line.
  paint(&line, Style::Green, std::string(label) + " report saved to " + visible(path_to_text(target)), no_colors);
  line += '\n';
  // The file is written: a closed standard output only loses this line.
  write_stdout(line);
  return true;
}

namespace {

class FileReporter final : public Reporter {
 public:
  FileReporter(const ReportFile& file, const ReporterOptions& options)
      : file_(file), version_(options.version), no_colors_(options.no_colors) {}

  ReportResult report(const FindingList& findings, const ReportContext& context,
                      const fs::path& output_dir) override {
    auto write = [&](const TextSink& sink) { return file_.write(findings, context, version_, sink); };
    std::string err;
    if (!write_report_file(output_dir, file_.file_name, write, no_colors_, file_.label, &err)) {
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
