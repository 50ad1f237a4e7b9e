/*
 * Compiles ignore-file lines into globs and answers which rule last matched a path, and finds
 * git's exclude files by reading config and ".git" files directly. add_line rewrites each line and
 * adds it to all_ and, unless it is directory-only, to files_, with a parallel negation flag per
 * set; match picks the set by is_dir. git_global_excludes_path hands each config file's text to
 * git_config_excludes_file, a hand-written scanner.
 */
#include "finder/gitignore.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/file.h"
#include "support/project_file.h"

namespace vrn {

namespace {

// Reads one of git's own files; one that is there but cannot be read is
// told to `on_unreadable`.
bool read_git_file(const fs::path& path, std::string* out, uint64_t max_bytes,
                   const UnreadableFileHandler& on_unreadable) {
  ReadResult read = read_file(path, out, max_bytes);
  if (read.ok()) return true;
  if (failed_file_is_there(AT_FDCWD, path.c_str(), read.code) && on_unreadable) on_unreadable(path, read.code);
  return false;
}

// True when the byte at `pos` is preceded by an odd number of backslashes.
bool escaped_at(std::string_view s, size_t pos) {
  // Counts the backslash run just before pos: in "a\/" n is 1, odd, so the '/' is escaped; in
  // "a\\/" n is 2, the backslashes pair up and the '/' stands.
  size_t n = 0;
  while (pos > n && s[pos - n - 1] == '\\') ++n;
  return n % 2 == 1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

bool IgnoreRules::add_line(std::string_view line, std::string* err) {
  // add_text splits at '\n' only, so a CRLF file leaves '\r' on every line; it goes before the
  // blank and comment checks.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line[0] == '#') return false;
  // Trailing spaces go, unless a backslash keeps the last one.
  size_t keep = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      keep = i + 1;
    } else if (line[i] != ' ') {
      keep = i + 1;
    }
  }
  line = line.substr(0, keep);
  if (line.empty()) return false;
  bool negated = false;
  bool dir_only = false;
  // In "\!x" the backslash comes first, so the rule is not negated; the glob's escaping later
  // turns "\!" into a literal '!'.
  if (line[0] == '!') {
    negated = true;
    line.remove_prefix(1);
  }
  if (!line.empty() && line.back() == '/' && !escaped_at(line, line.size() - 1)) {
    dir_only = true;
    line.remove_suffix(1);
  }
  if (line.empty()) return false;
  std::string pattern;
  if (line[0] == '/') {
    pattern = line.substr(1);
  } else if (line.find('/') != std::string_view::npos) {
    pattern = line;
  } else {
    pattern = "**/";
    pattern += line;
  }
  if (pattern.empty()) return false;
  GlobOptions options;
  options.literal_separator = true;
  options.backslash_escape = true;
  std::optional<Glob> glob = Glob::compile(pattern, options, err);
  if (!glob) return false;
  // Directory-only rules go only into all_, so an index in files_ differs from the same rule's
  // index in all_; each set therefore has its own negation vector, indexed by its own last_match.
  if (!dir_only) {
    files_.add(*glob);
    files_negated_.push_back(negated);
  }
  all_.add(std::move(*glob));
  all_negated_.push_back(negated);
  return true;
}

void IgnoreRules::add_text(std::string_view text) {
  std::string err;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    add_line(line, &err);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

IgnoreMatch IgnoreRules::match(std::string_view rel_path, bool is_dir) const {
  // A directory is tested against every rule, a file only against rules not limited to
  // directories: "build/" ignores directory "build" but not a file of that name.
  std::optional<size_t> last = (is_dir ? all_ : files_).last_match(rel_path);
  if (!last) return IgnoreMatch::None;
  return (is_dir ? all_negated_ : files_negated_)[*last] ? IgnoreMatch::Whitelist : IgnoreMatch::Ignore;
}

// Scans the text once with index i, tracking the current section; only keys under a plain "core"
// section count, and each excludesfile hit overwrites result.
std::optional<std::string> git_config_excludes_file(std::string_view t) {
  std::optional<std::string> result;
  std::string section;
  size_t i = 0;
  const size_t n = t.size();
  auto skip_blanks = [&] {
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r')) ++i;
  };
  auto skip_line = [&] {
    while (i < n && t[i] != '\n') ++i;
  };
  while (i < n) {
    skip_blanks();
    if (i >= n) break;
    char c = t[i];
    if (c == '\n') {
      ++i;
    } else if (c == '#' || c == ';') {
      skip_line();
    } else if (c == '[') {
      // "[core]" counts; "[core \"sub\"]" and "[core.sub]" do not.
      ++i;
      std::string name;
      while (i < n && t[i] != ']' && t[i] != '\n' && t[i] != ' ' && t[i] != '\t' && t[i] != '"') {
        name += lower(t[i++]);
      }
      bool sub = false;
      while (i < n && t[i] != ']' && t[i] != '\n') {
        if (t[i] == '"') sub = true;
        if (t[i] == '\\' && i + 1 < n) ++i;
        ++i;
      }
      // After ']' the loop goes on in the same line, so "[core] excludesfile = x" sets the key; an
      // unclosed header clears the section so the keys after it are not taken as core's.
      if (i < n && t[i] == ']') {
        ++i;
        section = sub ? std::string() : name;
      } else {
        section.clear();
      }
    } else if (is_key_char(c)) {
      std::string key;
      while (i < n && is_key_char(t[i])) key += lower(t[i++]);
      skip_blanks();
      if (i >= n || t[i] != '=') {
        skip_line();  // a boolean key, or junk
        continue;
      }
      ++i;
      skip_blanks();
      std::string value;
      std::string pending;  // blanks kept only when more text follows
      bool quoted = false;
      while (i < n) {
        char v = t[i];
        if (v == '\n') break;
        if (!quoted && (v == '#' || v == ';')) {
          skip_line();
          break;
        }
        if (v == '"') {
          quoted = !quoted;
          ++i;
          continue;
        }
        if (!quoted && (v == ' ' || v == '\t' || v == '\r')) {
          pending += v;
          ++i;
          continue;
        }
        // Blanks held in pending join value only when another character follows: "a b  # c" yields
        // "a b", keeping the space before 'b' and dropping the two before '#'.
        value += pending;
        pending.clear();
        if (v == '\\' && i + 1 < n) {
          // A backslash before a newline or CRLF joins the next line, so "/a\" then "/b" gives
          // "/a/b"; \n, \t and \b translate, and any other escaped byte, such as a quote or
          // backslash, is kept as itself.
          char e = t[i + 1];
          i += 2;
          if (e == '\n') continue;  // line continuation
          if (e == '\r' && i < n && t[i] == '\n') {
            ++i;
            continue;
          }
          value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e;
          continue;
        }
        value += v;
        ++i;
      }
      if (section == "core" && key == "excludesfile") result = value;
    } else {
      skip_line();
    }
  }
  return result;
}

std::optional<fs::path> git_global_excludes_path(const UnreadableFileHandler& on_unreadable) {
  const char* home = std::getenv("HOME");
  bool has_home = home != nullptr && *home != '\0';
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  bool has_xdg = xdg != nullptr && *xdg != '\0';
  std::vector<fs::path> configs;
  // A nonempty GIT_CONFIG_GLOBAL is the only config read; otherwise the XDG (or ~/.config) file,
  // then ~/.gitconfig. Unreadable files are skipped, and a file without the key leaves the earlier
  // value.
  if (const char* global = std::getenv("GIT_CONFIG_GLOBAL"); global != nullptr && *global != '\0') {
    configs.emplace_back(global);
  } else {
    if (has_xdg) {
      configs.push_back(fs::path(xdg) / "git" / "config");
    } else if (has_home) {
      configs.push_back(fs::path(home) / ".config" / "git" / "config");
    }
    if (has_home) configs.push_back(fs::path(home) / ".gitconfig");
  }
  std::optional<std::string> value;
  for (const fs::path& config : configs) {
    std::string text;
    if (!read_git_file(config, &text, kConfigFileLimit, on_unreadable)) continue;
    if (auto v = git_config_excludes_file(text)) value = std::move(v);
  }
  if (value && !value->empty()) {
    // Only a leading "~/" is expanded, and with no home it yields nothing rather than a default;
    // other values, relative ones included, are returned as written.
    if (value->rfind("~/", 0) == 0) {
      if (!has_home) return std::nullopt;
      return fs::path(home) / value->substr(2);
    }
    return fs::path(*value);
  }
  if (has_xdg) return fs::path(xdg) / "git" / "ignore";
  if (has_home) return fs::path(home) / ".config" / "git" / "ignore";
  return std::nullopt;
}

std::optional<fs::path> git_exclude_path(const fs::path& dir, const UnreadableFileHandler& on_unreadable) {
  fs::path dot_git = dir / ".git";
  struct stat st;
  if (::stat(dot_git.c_str(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return dot_git / "info" / "exclude";
  std::string text;
  if (!read_git_file(dot_git, &text, 64 * 1024, on_unreadable)) return std::nullopt;
  std::string_view line = trim(text);
  if (line.rfind("gitdir:", 0) != 0) return std::nullopt;
  fs::path git_dir(std::string(trim(line.substr(7))));
  if (git_dir.is_relative()) git_dir = dir / git_dir;
  // A linked work tree shares the main repository's info/exclude.
  std::string common;
  if (read_git_file(git_dir / "commondir", &common, 64 * 1024, on_unreadable)) {
    fs::path common_dir(std::string(trim(common)));
    // commondir is relative to the git directory: "../.." from main/.git/worktrees/wt gives
    // main/.git. The result keeps its ".." segments unnormalised.
    if (common_dir.is_relative()) common_dir = git_dir / common_dir;
    return common_dir / "info" / "exclude";
  }
  return git_dir / "info" / "exclude";
}

}  // namespace vrn
