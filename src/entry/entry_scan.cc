#include "entry/entry_scan.h"

#include <algorithm>
#include <map>

#include "finder/glob.h"
#include "finder/walker.h"
#include "lang/language.h"
#include "pipeline/graph_file.h"
#include "support/file.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

using PathSet = std::unordered_set<fs::path, PathHash, PathEq>;

std::string slashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string_view file_name_of(std::string_view rel_path) {
  size_t cut = rel_path.find_last_of("/\\");
  return cut == std::string_view::npos ? rel_path : rel_path.substr(cut + 1);
}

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
  explicit NamedFiles(const std::vector<GraphFile>& files) {
    std::unordered_map<std::string_view, uint32_t> name_count;
    for (const GraphFile& f : files) ++name_count[file_name_of(f.rel_path)];
    // A name shared by several files is keyed with its directory too; the
    // later file holds a key that two files give.
    std::unordered_map<std::string, uint32_t> by_key;
    for (uint32_t i = 0; i < files.size(); ++i) {
      std::string_view rel = files[i].rel_path;
      std::string_view name = file_name_of(rel);
      std::string key = "/";
      if (name_count[name] > 1 && name.size() < rel.size()) {
        std::string_view dir = rel.substr(0, rel.size() - name.size() - 1);
        key += file_name_of(dir);
        key += '/';
      }
      key += name;
      by_key[std::move(key)] = i;
      by_path_[slashed(rel)] = i;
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
    auto it = by_name_.find(std::string(file_name_of(token)));
    if (it == by_name_.end()) return;
    for (const auto& [key, index] : it->second) {
      if (std::string_view(text).ends_with(key)) named->insert(index);
    }
  }

 private:
  std::unordered_map<std::string, uint32_t> by_path_;
  std::unordered_map<std::string, std::vector<std::pair<std::string, uint32_t>>> by_name_;
};

void scan_build_files(const fs::path& root, const NamedFiles& index, std::unordered_set<uint32_t>* named) {
  WalkOptions options;  // ignore files honoured, hidden entries walked, links not followed
  options.hidden = true;
  options.follow_symlinks = false;
  // The scan root itself is walked even when it carries a skipped name:
  // the user asked for it.
  options.filter = [](const WalkEntry& e) { return e.depth == 0 || !skip_scan_dir(e); };
  std::string text;
  walk(root, options, [&](const WalkEntry& e) {
    if (e.is_dir || e.is_symlink) return;
    if (!is_build_file_name(e.path.filename().native())) return;
    if (!read_text_file(e.path, &text, kBuildFileLimit).ok()) return;
    for (std::string_view token : build_file_tokens(text)) index.name_in(token, named);
  });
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
  if (!entry.is_dir || entry.is_symlink) return false;
  std::string_view name = path_file_name(entry.path.native());
  return std::find(SCAN_SKIP_DIRS.begin(), SCAN_SKIP_DIRS.end(), name) != SCAN_SKIP_DIRS.end();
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

PathSet project_directories(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots) {
  PathSet dirs;
  auto is_root = [&](const fs::path& dir) {
    return std::any_of(roots.begin(), roots.end(), [&](const fs::path& root) { return path_equals(dir, root); });
  };
  std::string_view last_dir;  // the text up to the file name of the file before
  for (const GraphFile& file : files) {
    // The files of a directory mostly come one after another, and a file
    // beside the one before adds nothing.
    const std::string_view text = file.real_path.native();
    const size_t slash = text.rfind('/');
    if (slash != std::string_view::npos && slash + 1 < text.size()) {
      if (text.substr(0, slash + 1) == last_dir) continue;
      last_dir = text.substr(0, slash + 1);
    } else {
      last_dir = {};
    }
    fs::path dir = file.real_path.parent_path();
    while (!dir.empty()) {
      bool inserted = dirs.insert(dir).second;
      if (!inserted || is_root(dir)) break;
      fs::path parent = dir.parent_path();
      if (path_equals(parent, dir)) break;
      dir = std::move(parent);
    }
  }
  for (const fs::path& root : roots) dirs.insert(root);
  return dirs;
}

EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                       const std::vector<std::string>& entry_patterns, const FrameworkSettings& frameworks) {
  EntryScan scan;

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

  // 2-3. Manifests and frameworks per project directory. Directories are
  // visited in path order so `active` comes out the same on every run.
  PathSet dir_set = project_directories(files, roots);
  std::vector<fs::path> dirs(dir_set.begin(), dir_set.end());
  dir_set.clear();
  std::sort(dirs.begin(), dirs.end(), PathLess());
  PathSet manifest_entries;
  std::string text;
  for (const fs::path& dir : dirs) {
    PackageFacts facts;
    for (const Language* language : LANGUAGES) {
      for (std::string_view manifest : language->manifest_names()) {
        if (!read_text_file(dir / manifest, &text, kConfigFileLimit).ok()) continue;
        for (fs::path& p : language->manifest_entries(dir, manifest, text)) manifest_entries.insert(std::move(p));
        PackageFacts found = language->manifest_dependencies(manifest, text);
        facts.dependencies.merge(found.dependencies);
        facts.keys.merge(found.keys);
      }
    }
    bool is_root = std::any_of(roots.begin(), roots.end(), [&](const fs::path& r) { return path_equals(dir, r); });
    for (ActiveFramework& f : frameworks_in_directory(frameworks, dir, facts, is_root)) {
      scan.active.push_back(std::move(f));
    }
  }

  // 4. Frameworks by detection directory.
  for (size_t i = 0; i < scan.active.size(); ++i) scan.frameworks_by_dir[scan.active[i].dir].push_back(i);

  // 5. Files named by build and CI files.
  std::unordered_set<uint32_t> named;
  {
    NamedFiles index(files);
    for (const fs::path& root : roots) scan_build_files(root, index, &named);
  }

  // 6. Classification.
  auto framework_entry = [&](const fs::path& real_path) {
    if (scan.active.empty()) return false;
    fs::path dir = real_path.parent_path();
    while (!dir.empty()) {
      auto it = scan.frameworks_by_dir.find(dir);
      if (it != scan.frameworks_by_dir.end()) {
        for (size_t i : it->second) {
          if (scan.active[i].is_entry(real_path)) return true;
        }
      }
      fs::path parent = dir.parent_path();
      if (path_equals(parent, dir)) break;
      dir = std::move(parent);
    }
    return false;
  };
  for (uint32_t i = 0; i < files.size(); ++i) {
    const GraphFile& file = files[i];
    std::string p = slashed(file.rel_path);
    if (test_globs.matches(p)) scan.tests.insert(i);
    bool entry = user_entry_globs.matches(p) || entry_globs.matches(p) || manifest_entries.count(file.real_path) ||
                 named.count(i) || file.is_entry || file.file_flags.package_marker || framework_entry(file.real_path);
    if (entry) scan.entries.insert(i);
  }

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
