#include "entry/entry_scan.h"

#include <algorithm>
#include <map>

#include "finder/glob.h"
#include "finder/pool_parts.h"
#include "finder/walker.h"
#include "lang/language.h"
#include "pipeline/graph_file.h"
#include "support/file.h"
#include "support/step_timer.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

using PathSet = std::unordered_set<fs::path, PathHash, PathEq>;

bool is_token_char(std::string_view text, size_t* pos) {
  unsigned char c = static_cast<unsigned char>(text[*pos]);
  if (c < 0x80) {
    ++*pos;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == '@' || c == '_';
  }
  char32_t cp = decode_utf8(text, pos);
  return is_alphabetic(cp) || is_numeric(cp);
}

// Files that build and CI files name, by exact relative path or by the
// tail of their path.
class NamedFiles {
 public:
  // Only files whose name is in `names` can match a token of those names:
  // the others are left out, all of them or none of a name.
  NamedFiles(const std::vector<GraphFile>& files, const std::unordered_set<std::string_view>& names) {
    std::vector<uint32_t> kept;
    std::unordered_map<std::string_view, uint32_t> name_count;
    for (uint32_t i = 0; i < files.size(); ++i) {
      std::string_view name = path_file_name(files[i].rel_path);
      if (!names.contains(name)) continue;
      kept.push_back(i);
      ++name_count[name];
    }
    // A name shared by several files is keyed with its directory too; the
    // later file holds a key that two files give.
    std::unordered_map<std::string, uint32_t> by_key;
    for (uint32_t i : kept) {
      std::string_view rel = files[i].rel_path;
      std::string_view name = path_file_name(rel);
      std::string key = "/";
      if (name_count[name] > 1 && name.size() < rel.size()) {
        std::string_view dir = rel.substr(0, rel.size() - name.size() - 1);
        key += path_file_name(dir);
        key += '/';
      }
      key += name;
      by_key[std::move(key)] = i;
      by_path_[std::string(rel)] = i;
    }
    // Every key ends with "/" + the file name, so a token can only match
    // keys of its own last piece.
    for (auto& [key, index] : by_key) {
      std::string name = key.substr(key.rfind('/') + 1);
      by_name_[name].push_back({key, index});
    }
  }

  void name_in(std::string_view token, std::unordered_set<uint32_t>* named) const {
    auto exact = by_path_.find(std::string(token));
    if (exact != by_path_.end()) {
      named->insert(exact->second);
      return;
    }
    std::string text = "/";
    text += token;
    auto it = by_name_.find(std::string(path_file_name(token)));
    if (it == by_name_.end()) return;
    for (const auto& [key, index] : it->second) {
      if (std::string_view(text).ends_with(key)) named->insert(index);
    }
  }

 private:
  std::unordered_map<std::string, uint32_t> by_path_;
  std::unordered_map<std::string, std::vector<std::pair<std::string, uint32_t>>> by_name_;
};

// The build and CI files that the build-file walk finds under `root`.
void walk_build_files(const fs::path& root, std::vector<std::string>* out, ProjectFileProblems* problems) {
  WalkOptions options;  // ignore files honoured, hidden entries walked, links not followed
  options.hidden = true;
  options.follow_symlinks = false;
  if (problems) {
    options.on_unreadable_file = [problems](size_t, std::string_view path, int error) {
      problems->cannot_read(std::string(path), os_error_text(error));
    };
  }
  // The scan root itself is walked even when it carries a skipped name:
  // the user asked for it.
  options.filter = [](const WalkEntry& e) { return e.depth == 0 || !skip_scan_dir(e); };
  walk(root, options, [&](const WalkEntry& e) {
    if (e.is_dir || e.is_symlink) return;
    if (is_build_file_name(e.path.filename().native())) out->push_back(e.path.native());
  });
}

// The files that build and CI files name. The files are read and their
// tokens taken on the pool; the index of the project's files is made only
// when some token may name one.
std::unordered_set<uint32_t> named_by_build_files(const std::vector<GraphFile>& files,
                                                  const std::vector<std::string>& build_files, WorkerPool* pool,
                                                  ProjectFileProblems* problems) {
  std::vector<std::vector<std::string>> tokens(build_files.size());
  for_each_part(pool, build_files.size(), 1, [&](size_t, size_t begin, size_t end) {
    std::string text;
    for (size_t i = begin; i < end; ++i) {
      // Larger files are left out by rule, not for a fault.
      if (!read_project_file(build_files[i], &text, problems, kBuildFileLimit, OverLimit::Skip)) continue;
      for (std::string_view token : build_file_tokens(text)) tokens[i].emplace_back(token);
    }
  });
  std::unordered_set<uint32_t> named;
  if (std::all_of(tokens.begin(), tokens.end(), [](const auto& t) { return t.empty(); })) return named;
  // A token names a file by its last piece, so only files of those names
  // are indexed: a large project has far more files than its build files
  // name.
  std::unordered_set<std::string_view> names;
  for (const std::vector<std::string>& list : tokens) {
    for (const std::string& token : list) names.insert(path_file_name(token));
  }
  NamedFiles index(files, names);
  for (const std::vector<std::string>& list : tokens) {
    for (const std::string& token : list) index.name_in(token, &named);
  }
  return named;
}

bool is_skipped_dir_name(std::string_view name) {
  return std::find(SCAN_SKIP_DIRS.begin(), SCAN_SKIP_DIRS.end(), name) != SCAN_SKIP_DIRS.end();
}

}  // namespace

void add_scan_glob(GlobSet* set, std::string_view pattern) {
  // Relative paths never start with "/" or "./": read either as "at the
  // scan root" so the pattern matches what its author meant.
  bool anchored = false;
  while (!pattern.empty()) {
    if (pattern.front() == '/' || pattern.front() == '\\') {
      pattern.remove_prefix(1);
    } else if (pattern.size() > 1 && pattern[0] == '.' && (pattern[1] == '/' || pattern[1] == '\\')) {
      pattern.remove_prefix(2);
    } else {
      break;
    }
    anchored = true;
  }
  GlobOptions options;
  std::string err;
  if (auto glob = Glob::compile(pattern, options, &err)) set->add(std::move(*glob));
  bool any_dir = pattern.starts_with("**/") || pattern.starts_with("**\\");
  if (anchored || any_dir) return;
  std::string under_any = "**/";
  under_any += pattern;
  if (auto glob = Glob::compile(under_any, options, &err)) set->add(std::move(*glob));
}

bool skip_scan_dir(const WalkEntry& entry) {
  return entry.is_dir && !entry.is_symlink && is_skipped_dir_name(path_file_name(entry.path.native()));
}

bool is_scanned_build_file(std::string_view below) {
  if (!is_build_file_name(path_file_name(below))) return false;
  for (size_t at = 0, slash; (slash = below.find('/', at)) != std::string_view::npos; at = slash + 1) {
    if (is_skipped_dir_name(below.substr(at, slash - at))) return false;
  }
  return true;
}

bool is_build_file_name(std::string_view name) {
  if (std::find(BUILD_FILE_NAMES.begin(), BUILD_FILE_NAMES.end(), name) != BUILD_FILE_NAMES.end()) return true;
  if (name.starts_with("Dockerfile.") || name.ends_with(".Dockerfile")) return true;
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = name.substr(dot + 1);
  return std::find(BUILD_FILE_EXTENSIONS.begin(), BUILD_FILE_EXTENSIONS.end(), ext) != BUILD_FILE_EXTENSIONS.end();
}

std::vector<std::string_view> build_file_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    size_t next = pos;
    while (pos < text.size()) {
      next = pos;
      if (!is_token_char(text, &next)) break;
      pos = next;
    }
    if (pos == start) {  // a separator: step over it
      pos = next;
      continue;
    }
    std::string_view token = text.substr(start, pos - start);
    if (token.find('.') == std::string_view::npos || !has_supported_extension(token)) continue;
    while (token.starts_with("./")) token.remove_prefix(2);
    tokens.push_back(token);
  }
  return tokens;
}

EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                       const std::vector<std::string>& entry_patterns, const FrameworkSettings& frameworks) {
  return scan_entries(files, roots, entry_patterns, frameworks, project_dirs(files, roots), nullptr, nullptr);
}

EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                       const std::vector<std::string>& entry_patterns, const FrameworkSettings& frameworks,
                       const ProjectDirs& project, const FoundBuildFiles* found, WorkerPool* pool,
                       ProjectFileProblems* problems) {
  EntryScan scan;
  StepTimer timer("velko::entry");

  // 1. Glob sets.
  GlobSet entry_globs;
  GlobSet test_globs;
  GlobSet user_entry_globs;
  for (const Language* language : LANGUAGES) {
    for (std::string_view p : language->entry_globs()) add_scan_glob(&entry_globs, p);
  }
  for (std::string_view p : DEFAULT_TEST_DIRS) add_scan_glob(&test_globs, p);
  for (const Language* language : LANGUAGES) {
    for (std::string_view p : language->test_globs()) add_scan_glob(&test_globs, p);
  }
  for (const std::string& p : entry_patterns) add_scan_glob(&user_entry_globs, p);

  // 2-3. Manifests and frameworks per project directory, each directory on
  // its own on the pool; the results are taken in path order, so `active`
  // comes out the same on every run. Only the manifests a directory holds
  // are read.
  struct InDir {
    std::vector<fs::path> manifest_entries;
    std::vector<ActiveFramework> active;
  };
  const std::vector<fs::path>& dirs = project.dirs;
  std::vector<InDir> in_dirs(dirs.size());
  for_each_part(pool, dirs.size(), 16, [&](size_t, size_t begin, size_t end) {
    std::string text;
    for (size_t d = begin; d < end; ++d) {
      const fs::path& dir = dirs[d];
      InDir& out = in_dirs[d];
      PackageFacts facts;
      for (const Language* language : LANGUAGES) {
        for (std::string_view manifest : language->manifest_names()) {
          if (!project.may_hold(d, manifest) || !read_project_file(dir / manifest, &text, problems)) continue;
          for (fs::path& p : language->manifest_entries(dir, manifest, text)) out.manifest_entries.push_back(std::move(p));
          PackageFacts more = language->manifest_dependencies(manifest, text);
          facts.dependencies.merge(more.dependencies);
          facts.keys.merge(more.keys);
        }
      }
      bool is_root = std::any_of(roots.begin(), roots.end(), [&](const fs::path& r) { return path_equals(dir, r); });
      // The names as a listing gives them; none for a directory that could
      // not be listed.
      NameSet names;
      if (frameworks.detect && project.names[d]) {
        for (std::string_view name : *project.names[d]) {
          if (is_valid_utf8(name)) names.emplace(name);
        }
      }
      out.active = frameworks_in_directory(frameworks, dir, names, facts, is_root, problems);
    }
  });
  PathSet manifest_entries;
  for (InDir& in : in_dirs) {
    for (fs::path& p : in.manifest_entries) manifest_entries.insert(std::move(p));
    for (ActiveFramework& f : in.active) scan.active.push_back(std::move(f));
  }
  in_dirs = {};
  timer.step("manifests", StepThreads::Pool);

  // 4. Frameworks by detection directory.
  for (size_t i = 0; i < scan.active.size(); ++i) scan.frameworks_by_dir[scan.active[i].dir].push_back(i);

  // 5. Files named by build and CI files: those the discovery walk found,
  // and a walk of each root it did not cover.
  std::vector<std::string> build_files;
  if (found) build_files = found->files;
  for (const fs::path& root : roots) {
    bool covered = found && std::any_of(found->roots.begin(), found->roots.end(),
                                        [&](const std::string& r) { return path_equals(std::string_view(r), root.native()); });
    if (!covered) walk_build_files(root, &build_files, problems);
  }
  const std::unordered_set<uint32_t> named = named_by_build_files(files, build_files, pool, problems);
  timer.step("build files", StepThreads::Pool);

  // 6. Classification, in parts on the pool: one mark per file.
  auto framework_entry = [&](std::string_view real_path) {
    if (scan.active.empty()) return false;
    std::string_view dir = path_parent(real_path).value_or(std::string_view());
    while (!dir.empty()) {
      auto it = scan.frameworks_by_dir.find(dir);
      if (it != scan.frameworks_by_dir.end()) {
        for (size_t i : it->second) {
          if (scan.active[i].is_entry(fs::path(real_path))) return true;
        }
      }
      std::optional<std::string_view> parent = path_parent(dir);
      if (!parent || path_equals(*parent, dir)) break;
      dir = *parent;
    }
    return false;
  };
  enum : uint8_t { kEntry = 1, kTest = 2 };
  std::vector<uint8_t> marks(files.size(), 0);
  for_each_part(pool, files.size(), 512, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const GraphFile& file = files[i];
      // A backslash in the path is part of a name, as on the disk.
      const std::string_view p = file.rel_path;
      if (test_globs.matches(p)) marks[i] |= kTest;
      bool entry = user_entry_globs.matches(p) || entry_globs.matches(p) || manifest_entries.count(file.real_path) ||
                   named.count(static_cast<uint32_t>(i)) || file.is_entry || file.file_flags.package_marker ||
                   framework_entry(file.real_path);
      if (entry) marks[i] |= kEntry;
    }
  });
  for (uint32_t i = 0; i < files.size(); ++i) {
    if (marks[i] & kTest) scan.tests.insert(i);
    if (marks[i] & kEntry) scan.entries.insert(i);
  }
  timer.step("classify", StepThreads::Pool);

  // 7. Frameworks in force, sorted and unique.
  for (const ActiveFramework& f : scan.active) scan.frameworks.emplace_back(f.name, f.dir);
  std::sort(scan.frameworks.begin(), scan.frameworks.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return path_compare(a.second, b.second) < 0;
  });
  scan.frameworks.erase(std::unique(scan.frameworks.begin(), scan.frameworks.end(),
                                    [](const auto& a, const auto& b) {
                                      return a.first == b.first && path_equals(a.second, b.second);
                                    }),
                        scan.frameworks.end());
  return scan;
}

}  // namespace vrn
