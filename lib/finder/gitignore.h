// The rules of one ignore file (.gitignore, .ignore, .git/info/exclude or
// git's global excludes file), and where git's global excludes file is.
//
// Each line is rewritten once into a glob in which "*", "?" and classes stay
// inside a segment and a backslash escapes: "!" negates, a trailing "/"
// limits the rule to directories, a "/" at the start or in the middle
// anchors it to the file's directory, and a rule without one matches at any
// depth ("**/" is put in front). The last rule that matches decides; the
// rules are matched as a set, so thousands of them cost a few lookups per
// path rather than a test each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/glob.h"

namespace vrn {

namespace fs = std::filesystem;

enum class IgnoreMatch : uint8_t {
  None,       // no rule speaks of the path
  Ignore,     // the last matching rule ignores it
  Whitelist,  // the last matching rule is a negation ("!")
};

class IgnoreRules {
 public:
  // Adds every line of an ignore file. Blank lines, comments and lines that
  // do not compile are passed over.
  void add_text(std::string_view text);

  // Adds one line; false when it holds no rule (blank, comment, or a
  // pattern that does not compile, then with `err` set).
  bool add_line(std::string_view line, std::string* err);

  // `rel_path` is relative to the ignore file's directory, with "/".
  IgnoreMatch match(std::string_view rel_path, bool is_dir) const;

  bool empty() const { return all_.empty(); }
  size_t size() const { return all_.size(); }

 private:
  // The rules in order, for directories; and those not limited to
  // directories, for files. Beside each set, whether its rules negate.
  GlobSet all_;
  std::vector<bool> all_negated_;
  GlobSet files_;
  std::vector<bool> files_negated_;
};

// The value of core.excludesFile in the text of a git configuration file,
// when set there (the last setting wins).
std::optional<std::string> git_config_excludes_file(std::string_view config_text);

// The user's global excludes file: core.excludesFile from the global git
// configuration ($GIT_CONFIG_GLOBAL, else $XDG_CONFIG_HOME/git/config or
// ~/.config/git/config, then ~/.gitconfig, the later winning), with "~/"
// expanded; else $XDG_CONFIG_HOME/git/ignore, else ~/.config/git/ignore.
// Nothing when no home directory is known. git itself is never run.
// `on_unreadable`, when set, hears of each configuration file that is there
// but cannot be read, with the errno.
using UnreadableFileHandler = std::function<void(const fs::path& path, int error)>;
std::optional<fs::path> git_global_excludes_path(const UnreadableFileHandler& on_unreadable = {});

// The exclude file of the repository whose work tree is `dir`, given the
// ".git" entry found there (a directory, or a file naming the git
// directory as worktrees and submodules have). `on_unreadable` hears of a
// ".git" file or a "commondir" file that is there but cannot be read.
std::optional<fs::path> git_exclude_path(const fs::path& dir, const UnreadableFileHandler& on_unreadable = {});

}  // namespace vrn
