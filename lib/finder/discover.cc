#include "finder/discover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <system_error>
#include <unordered_set>

#include "finder/format_table.h"
#include "finder/glob.h"
#include "finder/open_at.h"
#include "finder/walker.h"
#include "support/path.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr size_t kFirstLineBuffer = 8 * 1024;
// A "#!" line longer than this names no interpreter we could use; reading
// on would only let a huge one-line file cost its whole size.
constexpr size_t kMaxFirstLine = 1024 * 1024;

bool wanted(const std::vector<std::string>& formats, std::string_view format) {
  return formats.empty() || std::find(formats.begin(), formats.end(), format) != formats.end();
}

// The first entry of `map` whose list holds `key` and whose format is
// wanted; entries whose format is not wanted are passed over.
std::optional<std::string_view> search_map(const FormatMap& map, std::string_view key,
                                           const std::vector<std::string>& formats) {
  for (const auto& [format, keys] : map) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
    if (wanted(formats, format)) return format;
  }
  return std::nullopt;
}

// The first line of an open file, without its "\n" or "\r\n", read through
// an 8 KiB buffer. Nothing when the file is empty or cannot be read, or the
// line is not UTF-8. A line that cannot begin with "#!" is cut short: the
// caller rejects it either way.
std::optional<std::string> read_first_line(int fd) {
  char buf[kFirstLineBuffer];
  std::string line;
  bool any = false;
  bool newline = false;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    any = true;
    const void* nl = std::memchr(buf, '\n', static_cast<size_t>(n));
    size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - buf) : static_cast<size_t>(n);
    line.append(buf, take);
    if (nl) {
      newline = true;
      break;
    }
    if (line.size() >= 2 && line.compare(0, 2, "#!") != 0) return line;
    if (line.size() > kMaxFirstLine) return std::nullopt;
  }
  if (!any) return std::nullopt;
  if (newline && !line.empty() && line.back() == '\r') line.pop_back();
  if (!is_valid_utf8(line)) return std::nullopt;
  return line;
}

// Format detection for the file `name`; `open_file` opens it (a regular
// file only) for the first-line test, or returns -1.
template <typename Open>
std::optional<std::string_view> detect(std::string_view name, const std::vector<std::string>& formats,
                                       const FormatMap& format_extensions, const FormatMap& format_filenames,
                                       Open open_file) {
  if (!format_filenames.empty() && !name.empty() && is_valid_utf8(name)) {
    if (auto f = search_map(format_filenames, name, formats)) return f;
  }
  // The text after the last "."; a name whose only "." leads has none.
  size_t dot = name.rfind('.');
  std::string_view ext;
  if (dot != std::string_view::npos && dot != 0) ext = name.substr(dot + 1);
  if (!ext.empty() && is_valid_utf8(ext)) {
    if (!format_extensions.empty()) {
      if (auto f = search_map(format_extensions, ext, formats)) return f;
    }
    if (auto f = builtin_format_for_extension(ext)) {
      if (wanted(formats, *f)) return f;
      return std::nullopt;  // a known extension of a format not asked for: never opened
    }
  }
  int fd = open_file();
  if (fd < 0) return std::nullopt;
  std::optional<std::string> line = read_first_line(fd);
  ::close(fd);
  if (!line || line->size() <= 1 || line->compare(0, 2, "#!") != 0) return std::nullopt;
  std::optional<std::string_view> f = shebang_format(*line);
  if (f && wanted(formats, *f)) return f;
  return std::nullopt;
}

GlobSet ignore_set(const std::vector<std::string>& texts) {
  GlobSet set;
  for (const std::string& text : texts) {
    std::string_view rest(text);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    std::string err;
    if (auto g = Glob::compile(rest, {}, &err)) set.add(std::move(*g));
    if (auto g = Glob::compile("**/" + std::string(rest), {}, &err)) set.add(std::move(*g));
  }
  return set;
}

struct ViewHash {
  size_t operator()(std::string_view p) const { return path_hash(p); }
};
struct ViewEq {
  bool operator()(std::string_view a, std::string_view b) const { return path_equals(a, b); }
};

// Sorts the files, those reached without a link first, each group by
// display path; then keeps the first file of every real path.
void sort_and_dedup(std::vector<SourceFile>* files) {
  auto direct = [](const SourceFile& f) { return path_equals(f.path, f.real_path); };
  auto mid = std::stable_partition(files->begin(), files->end(), direct);
  auto by_path = [](const SourceFile& a, const SourceFile& b) { return path_compare(a.path, b.path) < 0; };
  std::stable_sort(files->begin(), mid, by_path);
  std::stable_sort(mid, files->end(), by_path);
  std::vector<char> keep(files->size());
  {
    std::unordered_set<std::string_view, ViewHash, ViewEq> seen;
    seen.reserve(files->size());
    for (size_t i = 0; i < files->size(); ++i) {
      keep[i] = seen.insert(std::string_view((*files)[i].real_path.native())).second;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < files->size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) (*files)[kept] = std::move((*files)[i]);
    ++kept;
  }
  files->resize(kept);
}

}  // namespace

std::optional<std::string_view> shebang_format(std::string_view line) {
  auto has = [&](std::string_view s) { return line.find(s) != std::string_view::npos; };
  if (has("python3") || has("python")) return "python";
  if (has("node") || has("nodejs")) return "javascript";
  if (has("ruby")) return "ruby";
  if (has("bash") || has("/sh")) return "bash";
  if (has("perl")) return "perl";
  if (has("php")) return "php";
  return std::nullopt;
}

std::optional<std::string> detect_format(const fs::path& path, const std::vector<std::string>& formats,
                                         const FormatMap& format_extensions, const FormatMap& format_filenames) {
  const std::string& text = path.native();
  std::string_view name(text);
  if (size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  auto f = detect(name, formats, format_extensions, format_filenames,
                  [&] { return open_regular_at(AT_FDCWD, text.c_str()); });
  if (!f) return std::nullopt;
  return std::string(*f);
}

std::vector<SourceFile> discover(const FindOptions& options) {
  const GlobSet ignore = ignore_set(options.ignore);
  WalkOptions walk_options;
  walk_options.hidden = true;
  walk_options.follow_symlinks = options.follow_symlinks;
  walk_options.git_ignore = !options.no_gitignore;
  const size_t threads = default_walk_threads();

  std::vector<SourceFile> out;
  for (const fs::path& root : options.roots) {
    std::error_code ec;
    fs::path canonical = fs::canonical(root, ec);
    if (ec) canonical = root;
    const std::string& canonical_text = canonical.native();
    // The walker's paths are the root without trailing separators, "/",
    // then the path below it.
    std::string_view walked_root(root.native());
    while (walked_root.size() > 1 && walked_root.back() == '/') walked_root.remove_suffix(1);
    const size_t below_at = walked_root.size() + (walked_root.back() == '/' ? 0 : 1);

    std::deque<std::vector<SourceFile>> found;  // one list per walking thread
    auto visit = [&](std::vector<SourceFile>* sink, const WalkItem& item) {
      if (!item.is_file) return;
      if (!options.follow_symlinks && item.is_symlink) return;
      const int at = item.dir_fd >= 0 ? item.dir_fd : AT_FDCWD;
      const char* at_name = item.dir_fd >= 0 ? item.name.data() : item.path.data();
      if (options.max_size) {
        struct stat st;
        if (::fstatat(at, at_name, &st, 0) == 0 && static_cast<uint64_t>(st.st_size) > *options.max_size) return;
      }
      std::optional<std::string_view> format = detect(item.name, options.formats, options.format_extensions,
                                                      options.format_filenames,
                                                      [&] { return open_regular_at(at, at_name); });
      if (!format) return;
      if (!ignore.empty() && ignore.matches(item.path)) return;
      std::string display = canonical_text;
      if (item.depth > 0) {
        if (display.empty() || display.back() != '/') display += '/';
        display.append(item.path.substr(below_at));
      }
      fs::path real;
      if (options.follow_symlinks) {
        if (char* resolved = ::realpath(item.path.data(), nullptr)) {
          real = resolved;
          std::free(resolved);
        } else {
          real = display;
        }
      } else {
        real = display;
      }
      sink->push_back({fs::path(std::move(display)), std::string(*format), std::move(real)});
    };
    walk_parallel(root, walk_options, threads, [&] {
      std::vector<SourceFile>* sink = &found.emplace_back();
      return WalkVisitor([&visit, sink](const WalkItem& item) {
        visit(sink, item);
        return WalkAction::Continue;
      });
    });
    for (std::vector<SourceFile>& list : found) {
      for (SourceFile& f : list) out.push_back(std::move(f));
    }
  }
  // The walk's arrival order depends on thread timing: sorting always keeps
  // the result the same from run to run.
  sort_and_dedup(&out);
  return out;
}

}  // namespace vrn
