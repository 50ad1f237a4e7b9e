#include "support/path.h"

#include <algorithm>
#include <vector>

#include "support/utf8.h"

namespace vrn {

PathComponents::PathComponents(std::string_view path) : path_(path) {}

bool PathComponents::next(PathComponent* out) {
  const size_t n = path_.size();
  if (first_) {
    first_ = false;
    if (n > 0 && path_[0] == '/') {
      while (pos_ < n && path_[pos_] == '/') ++pos_;
      *out = {ComponentKind::Root, std::string_view("/")};
      return true;
    }
    // A leading "." is a component of its own; later ones are not.
    size_t end = path_.find('/', pos_);
    if (end == std::string_view::npos) end = n;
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
  PathComponents ia(a), ib(b);
  PathComponent ca, cb;
  while (true) {
    bool ha = ia.next(&ca);
    bool hb = ib.next(&cb);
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
  while (ix.next(&cx)) {
    if (!ip.next(&cp)) return false;
    if (compare_component(cp, cx) != 0) return false;
  }
  return true;
}

size_t path_hash(std::string_view path) {
  // FNV-1a over the components, with a separator byte per component kind.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  PathComponents it(path);
  PathComponent c;
  while (it.next(&c)) {
    mix(static_cast<unsigned char>(0xF0 + static_cast<int>(c.kind)));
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
  std::vector<PathComponent> kept;  // views into `path`; root and ".." as literals
  kept.reserve(16);
  PathComponents it(path);
  PathComponent c;
  while (it.next(&c)) {
    switch (c.kind) {
      case ComponentKind::Root:
        kept.push_back(c);
        break;
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        if (!kept.empty() && kept.back().kind == ComponentKind::Name) {
          kept.pop_back();
        } else {
          kept.push_back(c);
        }
        break;
      case ComponentKind::Name:
        kept.push_back(c);
        break;
    }
  }
  out->clear();
  for (const PathComponent& part : kept) {
    if (part.kind == ComponentKind::Root) {
      *out += '/';
      continue;
    }
    if (!out->empty() && out->back() != '/') *out += '/';
    *out += part.text;
  }
}

std::optional<std::string_view> path_parent(std::string_view path) {
  PathComponents it(path);
  PathComponent c, last;
  bool any = false;
  while (it.next(&c)) {
    last = c;
    any = true;
  }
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
  std::string out;
  while (ip.next(&cp)) {
    if (!out.empty()) out += '/';
    out += cp.text;
  }
  out = utf8_lossy(out);
  for (char& ch : out) {
    if (ch == '\\') ch = '/';
  }
  return out;
}

}  // namespace vrn
