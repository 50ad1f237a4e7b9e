// Path helpers that never touch the disk.
//
// Paths are compared, hashed and ordered component by component: "a/b",
// "a//b", "a/./b" and "a/b/" are the same path, while letter case counts.
// std::filesystem::path is used for I/O only; its own equality and ordering
// treat "." and trailing separators differently, so every map or set keyed
// by paths uses the functors below.
//
// Only '/' separates components: on POSIX a backslash is an ordinary file
// name character in real paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vrn {

namespace fs = std::filesystem;

enum class ComponentKind : uint8_t { Root, CurDir, ParentDir, Name };

struct PathComponent {
  ComponentKind kind = ComponentKind::Name;
  std::string_view text;  // the name; "/" for the root, "." and ".." otherwise
};

// Iterates the components of a path text without allocating.
class PathComponents {
 public:
  explicit PathComponents(std::string_view path);
  // Goes on from just after a "/" of `path` that is not its first byte, as
  // a walk from the start would after the components before it.
  PathComponents(std::string_view path, size_t after_separator);
  // Moves to the next component; false at the end.
  bool next(PathComponent* out);

 private:
  std::string_view path_;
  size_t pos_ = 0;
  bool first_ = true;
};

bool path_equals(std::string_view a, std::string_view b);
inline bool path_equals(const fs::path& a, const fs::path& b) {
  return path_equals(std::string_view(a.native()), std::string_view(b.native()));
}

// True when every component of `prefix` equals the leading components of
// `path` ("/p/src/a.ts" starts with "/p/src"; "/p/srcx" does not).
bool path_starts_with(std::string_view path, std::string_view prefix);
inline bool path_starts_with(const fs::path& path, const fs::path& prefix) {
  return path_starts_with(std::string_view(path.native()), std::string_view(prefix.native()));
}

// <0, 0, >0 like strcmp, component by component; a leading part sorts first.
int path_compare(std::string_view a, std::string_view b);
inline int path_compare(const fs::path& a, const fs::path& b) {
  return path_compare(std::string_view(a.native()), std::string_view(b.native()));
}

size_t path_hash(std::string_view path);

// A path text in canonical form: an optional leading "/", then names joined
// by single "/", with no "." component and no trailing "/" ("/a/../b" and
// "" are canonical; "a//b", "./a" and "a/" are not). Two canonical texts
// are the same path exactly when their bytes are equal.
//
// path_hash of a canonical text, computed in one pass over its bytes;
// nothing for any other text (path_hash then takes its components one by
// one).
std::optional<size_t> canonical_path_hash(std::string_view path);

// path_hash of `path` followed by `more`, from hash = path_hash(path), for a
// canonical `path` that ends in a name other than ".." and a `more` without
// "/": the last name grows ("a/b" + ".ts").
size_t path_hash_extend(size_t hash, std::string_view more);
// path_hash of `path` + "/" + `name`, from hash = path_hash(path), for a
// canonical `path` that is the root or ends in a name, and a `name` that
// is a whole name: not empty, no "/", neither "." nor "..".
size_t path_hash_push(size_t hash, std::string_view name);

// Number of components ("/a/b" has three: the root, a and b).
size_t path_depth(std::string_view path);

// Keys may be fs::path or path text (std::string, std::string_view).
struct PathHash {
  using is_transparent = void;
  size_t operator()(const fs::path& p) const { return path_hash(p.native()); }
  size_t operator()(const std::string& p) const { return path_hash(p); }
  size_t operator()(std::string_view p) const { return path_hash(p); }
};
struct PathEq {
  using is_transparent = void;
  static std::string_view text(const fs::path& p) { return p.native(); }
  static std::string_view text(const std::string& p) { return p; }
  static std::string_view text(std::string_view p) { return p; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    return path_equals(text(a), text(b));
  }
};
struct PathLess {
  bool operator()(const fs::path& a, const fs::path& b) const { return path_compare(a, b) < 0; }
};

// The directory of a path: the text before its last component, without
// trailing separators. Nothing when the path is empty or ends in a root;
// empty for a one-name path (and for "." alone).
std::optional<std::string_view> path_parent(std::string_view path);

// The text after the last "/" of a path, as a view into it ("a/b.ts" gives
// "b.ts", "a/" gives ""). Unlike fs::path::filename(), which makes a new
// path, the view lives as long as the text.
inline std::string_view path_file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Lexical normalisation: "." dropped, ".." removes the name before it and
// stays when there is none; the root is kept. "./src/../lib/./x" gives
// "lib/x"; "a/../../x" gives "../x"; "." gives the empty path.
fs::path normalize_path(const fs::path& path);
// The same on text, written into `out` (cleared first; it must not hold
// `path`), for hot paths that build many candidate paths without making
// fs::path objects.
void normalize_path_into(std::string_view path, std::string* out);

// Appends "." and the extension to the file name ("a/foo.js" + "ts" gives
// "a/foo.js.ts"). A path without a file name (empty, a root, or ending in
// "..") gets ".ext" as a new last component.
fs::path append_extension(const fs::path& path, std::string_view extension);

// The fixed directory part of a glob: the text before the last '/' that
// precedes the first '[', '{', '?' or '*'. "./dir/*.ts" gives ("./dir",
// "*.ts"); "*.ts" gives nothing.
std::optional<std::pair<std::string, std::string>> glob_base(std::string_view pattern);

// The path as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string path_to_text(const fs::path& path);

// The part of `path` below the first root that is a leading part of it,
// with '/' separators (empty when the path is that root); the whole path
// when no root contains it. A backslash stays: it belongs to a name.
template <typename Roots>
std::string relative_path(const fs::path& path, const Roots& roots);

std::string relative_path_below(std::string_view path, std::string_view root);

template <typename Roots>
std::string relative_path(const fs::path& path, const Roots& roots) {
  for (const auto& root : roots) {
    const fs::path& r = root;
    if (path_starts_with(path, r)) return relative_path_below(path.native(), r.native());
  }
  return path_to_text(path);
}

}  // namespace vrn
