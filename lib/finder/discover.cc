#include "finder/discover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "finder/format_table.h"
#include "finder/glob.h"
#include "finder/open_at.h"
#include "finder/pool_parts.h"
#include "finder/walker.h"
#include "finder/worker_pool.h"
#include "support/file.h"
#include "support/out_of_memory.h"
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

// The --ignore globs. They are matched against the path below the scan
// root, so the directories above it (a checkout under /home/u/build) never
// count; a pattern written with the root as typed ("src/legacy/**" for the
// root src) still holds through `typed_root`.
struct IgnoreGlobs {
  GlobSet written;   // each pattern as written
  GlobSet anywhere;  // "**/" + pattern
  std::string typed_root;  // a relative root as typed, in normal form; else empty

  bool empty() const { return written.empty() && anywhere.empty(); }

  bool matches(std::string_view below, std::string* scratch) const {
    if (written.matches(below) || anywhere.matches(below)) return true;
    if (typed_root.empty()) return false;
    scratch->assign(typed_root);
    scratch->push_back('/');
    scratch->append(below);
    return written.matches(*scratch);
  }

  // A file given as the root: by its name, or by the root as typed.
  bool matches_root_file(std::string_view name) const {
    return written.matches(name) || anywhere.matches(name) || (!typed_root.empty() && written.matches(typed_root));
  }

  // Whether every file below the directory `below` (empty: the root) is
  // left out. Tried with a name that no pattern spells, which only a
  // pattern that takes any name there ("dir/**", "dir*") matches.
  bool leaves_out_dir(std::string_view below, std::string* scratch) const {
    std::string probe(below);
    if (!probe.empty()) probe.push_back('/');
    probe.append("\x01" "unlisted" "\x01");
    return matches(probe, scratch);
  }
};

IgnoreGlobs ignore_globs(const std::vector<std::string>& texts) {
  IgnoreGlobs globs;
  for (const std::string& text : texts) {
    std::string_view rest(text);
    // Leading "/" and "./" say "from the root", which every path here is.
    while (rest.starts_with('/') || rest.starts_with("./")) rest.remove_prefix(rest.starts_with('/') ? 1 : 2);
    std::string err;
    if (auto g = Glob::compile(rest, {}, &err)) globs.written.add(std::move(*g));
    if (auto g = Glob::compile("**/" + std::string(rest), {}, &err)) globs.anywhere.add(std::move(*g));
  }
  return globs;
}

// Component-by-component order of normalised paths: byte order with "/"
// below every other byte ("a/b" before "a.b", "a" before "a/b").
bool path_less(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size();
  auto rank = [](char c) { return c == '/' ? 0 : static_cast<int>(static_cast<unsigned char>(c)) + 1; };
  return rank(a[i]) < rank(b[i]);
}

// Sorts the files, those reached without a link first, each group by
// display path; then keeps the first file of every real path. Display and
// real paths are normalised (canonical root plus names), so text equality
// is path equality.
void sort_and_dedup(std::vector<SourceFile>* files) {
  auto direct = [](const SourceFile& f) { return f.real_path.empty() || f.path == f.real_path; };
  auto mid = std::partition(files->begin(), files->end(), direct);
  auto by_path = [](const SourceFile& a, const SourceFile& b) { return path_less(a.path, b.path); };
  // Equal display paths mean the same file reached twice: equal records.
  std::sort(files->begin(), mid, by_path);
  std::sort(mid, files->end(), by_path);
  std::vector<char> keep(files->size());
  {
    std::unordered_set<std::string_view> seen;
    seen.reserve(files->size());
    for (size_t i = 0; i < files->size(); ++i) keep[i] = seen.insert((*files)[i].read_path()).second;
  }
  size_t kept = 0;
  for (size_t i = 0; i < files->size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) (*files)[kept] = std::move((*files)[i]);
    ++kept;
  }
  files->resize(kept);
}

// One file a walking thread found; its texts live in the thread's arena,
// so the walk makes no allocation per file.
struct Found {
  uint32_t below = 0;  // the path below the root
  uint32_t below_len = 0;
  uint32_t real = 0;  // the real path, when links are followed and it resolved
  uint32_t real_len = 0;
  std::string_view format;
};

struct ThreadFinds {
  std::string text;
  std::vector<Found> files;
  std::string scratch;  // the path an ignore glob is matched against; a link's directory
  std::string real;     // a file's real path, when links are followed
  std::string_view below(const Found& f) const { return {text.data() + f.below, f.below_len}; }
  // For a WalkRecord: listings as (path below the root, names), files
  // also found by their path below the root, directories that could not
  // be read whole as (path below the root, errno).
  std::vector<std::pair<std::string, std::string>> listings;
  std::vector<std::string> also_found;
  std::vector<std::pair<std::string, int>> unreadable;
  // Ignore files that could not be read, as (path in the form of
  // SourceFile::path, or as read when outside the root; errno).
  std::vector<std::pair<std::string, int>> unreadable_files;
  std::vector<std::string> links;  // in the form of WalkRecord::links
};

// The path of `below` (under the root) in the form of SourceFile::path.
std::string joined(const std::string& canonical_root, std::string_view below) {
  // Sized once: once per file, a copy of the root and then its growth
  // would cost two allocations.
  std::string path;
  path.reserve(canonical_root.size() + 1 + below.size());
  path = canonical_root;
  if (!below.empty()) {
    if (path.empty() || path.back() != '/') path += '/';
    path.append(below);
  }
  return path;
}

// Keeps a link the walk met, named by the real path of its directory:
// imports are resolved from real paths. When links are not followed, the
// walked directories are real below the canonical root; when they are, a
// directory may lie behind a followed link, and the system is asked (once
// per link, and links are few).
void record_link(const WalkItem& item, const std::string& canonical_root, size_t below_at, bool follow_symlinks,
                 ThreadFinds* sink) {
  const std::string_view below = item.path.substr(below_at);
  if (follow_symlinks) {
    sink->scratch.assign(item.path.substr(0, item.path.size() - item.name.size()));
    std::string path;
    if (real_path_any_length(sink->scratch.c_str(), &path)) {
      if (path.back() != '/') path.push_back('/');
      path.append(item.name);
      sink->links.push_back(std::move(path));
      return;
    }
  }
  sink->links.push_back(joined(canonical_root, below));
}

// Appends the files of one root in display-path order: each thread's list
// is sorted on its own thread, then the lists are merged in parts side by
// side, each part building its SourceFiles. A path is found once, so the
// parts can split the lists at paths drawn from all of them: a part merges
// the range of each list between two such paths, and its files follow those
// of the parts before it.
void append_sorted(std::deque<ThreadFinds>& found, const std::string& canonical_root, std::vector<SourceFile>* out,
                   WorkerPool* pool) {
  const size_t k = found.size();
  auto less = [](const ThreadFinds& list) {
    return [&list](const Found& a, const Found& b) { return path_less(list.below(a), list.below(b)); };
  };
  run_side_by_side(pool, k, [&](size_t t) { std::sort(found[t].files.begin(), found[t].files.end(), less(found[t])); });

  // The parts' bounds: paths at even steps through each list, sorted; then
  // every list's first position at or after each bound.
  const size_t parts = std::max<size_t>(k, 1);
  std::vector<std::string_view> samples;
  for (const ThreadFinds& list : found) {
    if (list.files.empty()) continue;
    for (size_t j = 1; j < parts; ++j) samples.push_back(list.below(list.files[list.files.size() * j / parts]));
  }
  std::sort(samples.begin(), samples.end(), path_less);
  std::vector<std::vector<size_t>> bounds(parts + 1, std::vector<size_t>(k, 0));  // [part][list]
  for (size_t l = 0; l < k; ++l) {
    const ThreadFinds& list = found[l];
    for (size_t p = 1; p < parts; ++p) {
      if (samples.empty()) {
        bounds[p][l] = list.files.size();
        continue;
      }
      const std::string_view bound = samples[samples.size() * p / parts];
      bounds[p][l] = static_cast<size_t>(
          std::partition_point(list.files.begin(), list.files.end(),
                               [&](const Found& f) { return path_less(list.below(f), bound); }) -
          list.files.begin());
    }
    bounds[parts][l] = list.files.size();
  }
  std::vector<size_t> first(parts + 1, 0);  // each part's first position in the output
  for (size_t p = 0; p < parts; ++p) {
    first[p + 1] = first[p];
    for (size_t l = 0; l < k; ++l) first[p + 1] += bounds[p + 1][l] - bounds[p][l];
  }

  // The records' memory is backed on the pool: on this thread alone, its
  // first touch would cost as much as the merge.
  const size_t base = out->size();
  resize_backed(out, base + first[parts], pool);
  run_side_by_side(pool, parts, [&](size_t p) {
    // Merge: a heap of the lists' heads within the part.
    std::vector<size_t> pos = bounds[p];
    const std::vector<size_t>& stop = bounds[p + 1];
    std::vector<uint32_t> heap;
    auto head = [&](uint32_t l) { return found[l].below(found[l].files[pos[l]]); };
    auto after = [&](uint32_t a, uint32_t b) { return path_less(head(b), head(a)); };
    for (uint32_t l = 0; l < k; ++l) {
      if (pos[l] < stop[l]) heap.push_back(l);
    }
    std::make_heap(heap.begin(), heap.end(), after);
    for (size_t i = first[p]; !heap.empty(); ++i) {
      std::pop_heap(heap.begin(), heap.end(), after);
      const uint32_t l = heap.back();
      const ThreadFinds& list = found[l];
      const Found& f = list.files[pos[l]];
      SourceFile& sf = (*out)[base + i];
      sf.path = joined(canonical_root, list.below(f));
      sf.format = f.format;
      if (f.real_len > 0) sf.real_path.assign(list.text, f.real, f.real_len);
      if (++pos[l] < stop[l]) {
        std::push_heap(heap.begin(), heap.end(), after);
      } else {
        heap.pop_back();
      }
    }
  });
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

std::vector<SourceFile> discover(const FindOptions& options, WalkRecord* record, WorkerPool* pool) {
  IgnoreGlobs ignore = ignore_globs(options.ignore);
  WalkOptions walk_options;
  walk_options.hidden = true;
  walk_options.follow_symlinks = options.follow_symlinks;
  walk_options.git_ignore = !options.no_gitignore;
  const size_t threads = default_walk_threads();

  std::vector<SourceFile> out;
  for (const fs::path& root : options.roots) {
    std::error_code ec;
    fs::path canonical = fs::canonical(root, ec);
    throw_if_out_of_memory(ec);
    if (ec) canonical = root;
    // The walker's paths are the root without trailing separators, "/",
    // then the path below it.
    std::string_view walked_root(root.native());
    while (walked_root.size() > 1 && walked_root.back() == '/') walked_root.remove_suffix(1);
    if (walked_root.empty()) continue;
    const size_t below_at = walked_root.size() + (walked_root.back() == '/' ? 0 : 1);
    ignore.typed_root.clear();
    if (walked_root.front() != '/') normalize_path_into(walked_root, &ignore.typed_root);

    std::deque<ThreadFinds> found;  // one per walking thread
    auto below_dir = [&](std::string_view dir) {
      return dir.size() > walked_root.size() ? dir.substr(below_at) : std::string_view();
    };
    if (record) {
      walk_options.on_listing = [&](size_t thread, std::string_view dir, std::string_view names) {
        found[thread].listings.emplace_back(below_dir(dir), names);
      };
      walk_options.on_unreadable = [&](size_t thread, std::string_view dir, int error) {
        ThreadFinds& sink = found[thread];
        if (!ignore.empty() && ignore.leaves_out_dir(below_dir(dir), &sink.scratch)) return;
        sink.unreadable.emplace_back(below_dir(dir), error);
      };
      walk_options.on_unreadable_file = [&](size_t thread, std::string_view path, int error) {
        const bool below = path.size() > below_at && path.starts_with(walked_root) && path[below_at - 1] == '/';
        found[thread].unreadable_files.emplace_back(
            below ? joined(canonical.native(), path.substr(below_at)) : std::string(path), error);
      };
    }
    auto visit = [&](ThreadFinds* sink, const WalkItem& item) {
      if (record && item.is_symlink && item.depth > 0) {
        record_link(item, canonical.native(), below_at, options.follow_symlinks, sink);
      }
      if (!item.is_file) return;
      if (record && options.also_find && !item.is_symlink && item.depth > 0 &&
          options.also_find(item.path.substr(below_at))) {
        sink->also_found.emplace_back(item.path.substr(below_at));
      }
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
      std::string_view below = item.depth > 0 ? item.path.substr(below_at) : std::string_view();
      if (!ignore.empty() && (item.depth > 0 ? ignore.matches(below, &sink->scratch)
                                             : ignore.matches_root_file(item.name))) {
        return;
      }
      Found f;
      f.format = *format;
      f.below = static_cast<uint32_t>(sink->text.size());
      f.below_len = static_cast<uint32_t>(below.size());
      sink->text.append(below);
      if (options.follow_symlinks && real_path_any_length(item.path.data(), &sink->real)) {
        f.real = static_cast<uint32_t>(sink->text.size());
        f.real_len = static_cast<uint32_t>(sink->real.size());
        sink->text.append(sink->real);
      }
      sink->files.push_back(f);
    };
    walk_parallel(root, walk_options, threads, [&] {
      ThreadFinds* sink = &found.emplace_back();
      return WalkVisitor([&visit, sink](const WalkItem& item) {
        visit(sink, item);
        return WalkAction::Continue;
      });
    }, pool);
    append_sorted(found, canonical.native(), &out, pool);
    if (record) {
      for (ThreadFinds& list : found) {
        for (auto& [below, names] : list.listings) {
          if (below.empty()) record->walked_roots.push_back(canonical.native());
          record->listings.add(joined(canonical.native(), below), std::move(names));
        }
        for (const std::string& below : list.also_found) record->also_found.push_back(joined(canonical.native(), below));
        for (std::string& link : list.links) record->links.push_back(std::move(link));
        for (const auto& [below, error] : list.unreadable) {
          record->unreadable.push_back({joined(canonical.native(), below), error});
        }
        for (auto& [path, error] : list.unreadable_files) record->unreadable_files.push_back({std::move(path), error});
      }
    }
  }
  if (record) {
    // The threads' timing decides the order they came in; roots that
    // overlap name a directory or an ignore file twice.
    for (std::vector<UnreadableWalkPath>* list : {&record->unreadable, &record->unreadable_files}) {
      std::sort(list->begin(), list->end(),
                [](const UnreadableWalkPath& a, const UnreadableWalkPath& b) { return path_less(a.path, b.path); });
      list->erase(std::unique(list->begin(), list->end(),
                              [](const UnreadableWalkPath& a, const UnreadableWalkPath& b) { return a.path == b.path; }),
                  list->end());
    }
    std::vector<std::string>& links = record->links;
    std::sort(links.begin(), links.end(), path_less);
    links.erase(std::unique(links.begin(), links.end()), links.end());
  }
  // Several roots or followed links can reach a file twice, and leave the
  // roots' lists to be ordered together.
  if (options.follow_symlinks || options.roots.size() > 1) sort_and_dedup(&out);
  return out;
}

}  // namespace vrn
