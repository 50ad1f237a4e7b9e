/*
 * Walks path text component by component with PathComponents and builds on that walk the
 * comparison, prefix test, hashing, depth, parent, normalisation, extension and relative-path
 * helpers, so that all of them agree on what counts as the same path. Hashing has a one-pass byte
 * loop for canonical text and falls back to the component walk otherwise; both must mix the same
 * bytes. Nothing here allocates except the functions that return a new string or fs::path.
 */
#include "support/path.h"

#include <algorithm>
#include <cstring>

#include "support/utf8.h"

namespace vrn {

PathComponents::PathComponents(std::string_view path) : path_(path) {}

// first_ is false, so the root and leading "." rules below are skipped, as they would be mid-walk.
PathComponents::PathComponents(std::string_view path, size_t after_separator)
    : path_(path), pos_(after_separator), first_(false) {}

bool PathComponents::next(PathComponent* out) {
  const size_t n = path_.size();
  if (first_) {
    first_ = false;
    // All leading slashes fold into one Root: "//a" yields Root, then Name "a".
    if (n > 0 && path_[0] == '/') {
      while (pos_ < n && path_[pos_] == '/') ++pos_;
      *out = {ComponentKind::Root, std::string_view("/")};
      return true;
    }
    // A leading "." is a component of its own; later ones are not.
    size_t end = path_.find('/', pos_);
    if (end == std::string_view::npos) end = n;
    // Only the first call can yield CurDir: "./a" gives CurDir then "a", while "a/./b" gives "a"
    // then "b". An empty path fails this test and then the loop, so it has no components.
    if (path_.substr(pos_, end - pos_) == ".") {
      pos_ = end;
      *out = {ComponentKind::CurDir, std::string_view(".")};
      return true;
    }
  }
  while (pos_ < n) {
    while (pos_ < n && path_[pos_] == '/') ++pos_;
    if (pos_ >= n) break;
    size_t end = path_.find('/', pos_);
    if (end == std::string_view::npos) end = n;
    std::string_view part = path_.substr(pos_, end - pos_);
    pos_ = end;
    if (part == ".") continue;
    if (part == "..") {
      *out = {ComponentKind::ParentDir, part};
    } else {
      *out = {ComponentKind::Name, part};
    }
    return true;
  }
  return false;
}

namespace {

int compare_component(const PathComponent& a, const PathComponent& b) {
  // Kinds order as the enum does, so a ".." sorts before any name; components of the same non-Name
  // kind are equal whatever their text.
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  if (a.kind != ComponentKind::Name) return 0;
  int c = a.text.compare(b.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool path_equals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return path_compare(a, b) == 0;
}

int path_compare(std::string_view a, std::string_view b) {
  // The components that end before the last "/" the two texts share are
  // the same in both, so the walks start after it: sorting the paths of a
  // tree compares long equal heads.
  const size_t n = std::min(a.size(), b.size());
  // same is the length of the common byte prefix; equal lengths there mean identical texts.
  size_t same = std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin();
  if (same == a.size() && same == b.size()) return 0;
  const size_t slash = a.substr(0, same).rfind('/');
  // A "/" at byte 0 is the root, which the resuming constructor must not start after. Example:
  // "src/a/x.ts" and "src/a/y.ts" share 6 bytes, the last shared "/" is at 5, and the walks
  // compare only "x.ts" with "y.ts".
  const bool skip = slash != std::string_view::npos && slash > 0;
  PathComponents ia = skip ? PathComponents(a, slash + 1) : PathComponents(a);
  PathComponents ib = skip ? PathComponents(b, slash + 1) : PathComponents(b);
  PathComponent ca, cb;
  while (true) {
    bool ha = ia.next(&ca);
    bool hb = ib.next(&cb);
    // When one walk ends first, that path is a leading part of the other and sorts first: "a"
    // before "a/b".
    if (!ha || !hb) {
      if (ha == hb) return 0;
      return ha ? 1 : -1;
    }
    int c = compare_component(ca, cb);
    if (c != 0) return c;
  }
}

bool path_starts_with(std::string_view path, std::string_view prefix) {
  PathComponents ip(path), ix(prefix);
  PathComponent cp, cx;
  // Only the prefix's components are walked, so an empty prefix matches any path, and "/p" never
  // matches "p" (Root against Name).
  while (ix.next(&cx)) {
    if (!ip.next(&cp)) return false;
    if (compare_component(cp, cx) != 0) return false;
  }
  return true;
}

namespace {

// path_hash is FNV-1a over the components, each preceded by a byte for its
// kind; a name's bytes follow its kind byte.
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

inline uint64_t fnv_byte(uint64_t h, unsigned char c) { return (h ^ c) * kFnvPrime; }

inline uint64_t fnv_bytes(uint64_t h, std::string_view bytes) {
  for (char c : bytes) h = fnv_byte(h, static_cast<unsigned char>(c));
  return h;
}

// A kind byte before each component keeps "a/b" (kind, a, kind, b) apart from "ab" (kind, a, b).
inline unsigned char kind_byte(ComponentKind kind) { return static_cast<unsigned char>(0xF0 + static_cast<int>(kind)); }

}  // namespace

std::optional<size_t> canonical_path_hash(std::string_view path) {
  uint64_t h = kFnvOffset;
  const size_t n = path.size();
  // The empty path and "/" get the same values the component walk in path_hash would give.
  if (n == 0) return static_cast<size_t>(h);
  size_t i = 0;
  if (path[0] == '/') {
    h = fnv_byte(h, kind_byte(ComponentKind::Root));
    if (n == 1) return static_cast<size_t>(h);
    i = 1;
  }
  while (true) {
    const void* slash = std::memchr(path.data() + i, '/', n - i);
    const size_t end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - path.data()) : n;
    const std::string_view part = path.substr(i, end - i);
    // A doubled or trailing "/" gives an empty part; that text and any "." go to the component
    // walk instead.
    if (part.empty() || part == ".") return std::nullopt;
    if (part == "..") {
      // A ".." mixes only its kind byte, as path_hash does, so both ways agree.
      h = fnv_byte(h, kind_byte(ComponentKind::ParentDir));
    } else {
      h = fnv_bytes(fnv_byte(h, kind_byte(ComponentKind::Name)), part);
    }
    if (end == n) return static_cast<size_t>(h);
    i = end + 1;
  }
}

// A name's bytes are the last ones mixed, so mixing more bytes continues that name: "a/b" then
// ".ts" hashes as "a/b.ts".
size_t path_hash_extend(size_t hash, std::string_view more) { return static_cast<size_t>(fnv_bytes(hash, more)); }

size_t path_hash_push(size_t hash, std::string_view name) {
  return static_cast<size_t>(fnv_bytes(fnv_byte(hash, kind_byte(ComponentKind::Name)), name));
}

size_t path_hash(std::string_view path) {
  if (auto h = canonical_path_hash(path)) return *h;
  // Mixes exactly what the fast path would for the same components, so each path hashes alike
  // whichever way is taken.
  uint64_t h = kFnvOffset;
  auto mix = [&h](unsigned char c) { h = fnv_byte(h, c); };
  PathComponents it(path);
  PathComponent c;
  while (it.next(&c)) {
    mix(kind_byte(c.kind));
    if (c.kind == ComponentKind::Name) {
      for (char ch : c.text) mix(static_cast<unsigned char>(ch));
    }
  }
  return static_cast<size_t>(h);
}

size_t path_depth(std::string_view path) {
  PathComponents it(path);
  PathComponent c;
  size_t n = 0;
  while (it.next(&c)) ++n;
  return n;
}

void normalize_path_into(std::string_view path, std::string* out) {
  // The result is the root, then ".." components, then names; a ".." takes
  // off the last name when there is one. It is never longer than `path`,
  // so it is written in place into a buffer of that size.
  const size_t n = path.size();
  out->resize(n);
  char* const buf = out->data();
  size_t len = 0;
  size_t names = 0;
  size_t i = 0;
  if (n > 0 && path[0] == '/') buf[len++] = '/';
  while (i < n) {
    while (i < n && path[i] == '/') ++i;
    if (i == n) break;
    const void* slash = std::memchr(path.data() + i, '/', n - i);
    const size_t end = slash ? static_cast<size_t>(static_cast<const char*>(slash) - path.data()) : n;
    const std::string_view part = path.substr(i, end - i);
    i = end;
    if (part == ".") continue;
    if (part == ".." && names > 0) {
      --names;
      while (len > 0 && buf[len - 1] != '/') --len;  // the name
      // Example: "/a/.." keeps "/"; "b/a/.." drops "a" and then its "/" to leave "b".
      if (len > 1) --len;                            // its separator; the root stays
      continue;
    }
    // No separator at the start or right after the root. Example: "a/../../x" gives "a", then
    // nothing after the first "..", then "..", then "../x".
    if (len > 0 && buf[len - 1] != '/') buf[len++] = '/';
    std::memcpy(buf + len, part.data(), part.size());
    len += part.size();
    // A kept ".." is not a name, so later ".." components stay too.
    if (part != "..") ++names;
  }
  out->resize(len);
}

std::optional<std::string_view> path_parent(std::string_view path) {
  // Most paths end in a name: the parent is the text before its last "/".
  if (!path.empty() && path.back() != '/') {
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last != ".") {
      // A one-name path has the empty parent, viewed at the start of `path`.
      if (slash == std::string_view::npos) return path.substr(0, 0);
      std::string_view dir = path.substr(0, slash + 1);
      while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
      return dir;
    }
  }
  PathComponents it(path);
  PathComponent c, last;
  bool any = false;
  while (it.next(&c)) {
    last = c;
    any = true;
  }
  // Here the path ends in "/" or "."; "a/b/" walks to "b" and gives "a".
  if (!any || last.kind == ComponentKind::Root) return std::nullopt;
  // A lone "." is the one component whose text does not point into `path`.
  if (last.kind == ComponentKind::CurDir) return std::string_view();
  std::string_view dir = path.substr(0, static_cast<size_t>(last.text.data() - path.data()));
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return dir;
}

fs::path normalize_path(const fs::path& path) {
  std::string text;
  normalize_path_into(path.native(), &text);
  return fs::path(std::move(text));
}

fs::path append_extension(const fs::path& path, std::string_view extension) {
  const std::string& native = path.native();
  // Find the last component.
  PathComponents it(native);
  // Starting as Root makes an empty path take the non-Name branch.
  PathComponent c, last{ComponentKind::Root, {}};
  bool any = false;
  while (it.next(&c)) {
    last = c;
    any = true;
  }
  std::string ext;
  ext.reserve(extension.size() + 1);
  ext += '.';
  ext += extension;
  if (!any || last.kind != ComponentKind::Name) {
    if (native.empty()) return fs::path(ext);
    std::string text = native;
    // "/" gives "/.ts" and ".." gives "../.ts".
    if (text.back() != '/') text += '/';
    text += ext;
    return fs::path(std::move(text));
  }
  // The last name ends at last.text's end inside `native`.
  size_t end = static_cast<size_t>(last.text.data() - native.data()) + last.text.size();
  std::string text = native.substr(0, end);
  text += ext;
  return fs::path(std::move(text));
}

std::optional<std::pair<std::string, std::string>> glob_base(std::string_view pattern) {
  size_t first = pattern.find_first_of("[{?*");
  // With no wildcard the whole pattern is the head: "a/b.ts" gives ("a", "b.ts").
  if (first == std::string_view::npos) first = pattern.size();
  std::string_view head = pattern.substr(0, first);
  size_t slash = head.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::make_pair(std::string(pattern.substr(0, slash)), std::string(pattern.substr(slash + 1)));
}

std::string path_to_text(const fs::path& path) { return utf8_lossy(path.native()); }

std::string relative_path_below(std::string_view path, std::string_view root) {
  PathComponents ip(path), ir(root);
  PathComponent cp, cr;
  while (ir.next(&cr)) ip.next(&cp);
  // Once per file of a run: one allocation, and no copy for valid text.
  std::string out;
  out.reserve(path.size());
  while (ip.next(&cp)) {
    if (!out.empty()) out += '/';
    out += cp.text;
  }
  // Text that is already valid UTF-8 is returned as it was built.
  if (!is_valid_utf8(out)) out = utf8_lossy(out);
  return out;
}

}  // namespace vrn
