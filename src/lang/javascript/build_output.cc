#include "lang/javascript/build_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/path.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr std::array<std::string_view, 8> kBuildDirs = {"lib",  "out",   "esm",    "cjs",
                                                        "dist", "build", "output", ".output"};
constexpr std::array<std::string_view, 8> kSourceExtensions = {"ts", "tsx", "mts", "cts", "js", "jsx", "mjs", "cjs"};

std::vector<PathComponent> components_of(const std::string& text) {
  std::vector<PathComponent> out;
  PathComponents it(text);
  PathComponent c;
  while (it.next(&c)) out.push_back(c);
  return out;
}

// Components [begin, end) of `parts` as a path, `skip` left out.
std::string build_path(const std::vector<PathComponent>& parts, size_t end, size_t skip = SIZE_MAX) {
  std::string text;
  for (size_t i = 0; i < end; ++i) {
    if (i == skip) continue;
    if (parts[i].kind == ComponentKind::Root) {
      text += '/';
      continue;
    }
    if (!text.empty() && text.back() != '/') text += '/';
    text += parts[i].text;
  }
  return text;
}

std::string join(std::string base, std::string_view name) {
  if (!base.empty() && base.back() != '/') base += '/';
  base += name;
  return base;
}

// C itself, then its source forms when it has a file name that is text.
void append_with_source_forms(const std::string& c, std::vector<fs::path>* out) {
  out->emplace_back(c);
  std::vector<PathComponent> parts = components_of(c);
  if (parts.empty() || parts.back().kind != ComponentKind::Name) return;
  std::string_view name = parts.back().text;
  if (!is_valid_utf8(name)) return;
  std::string_view stem = name;
  if (name.ends_with(".d.ts")) {
    stem = name.substr(0, name.size() - 5);
  } else if (size_t dot = name.rfind('.'); dot != std::string_view::npos) {
    stem = name.substr(0, dot);
  }
  if (stem.empty()) return;
  std::string parent = build_path(parts, parts.size() - 1);
  std::string stem_path = join(parent, stem);
  for (std::string_view ext : kSourceExtensions) {
    std::string file = stem_path;
    file += '.';
    file += ext;
    out->emplace_back(std::move(file));
    std::string index = stem_path;
    index += "/index.";
    index += ext;
    out->emplace_back(std::move(index));
  }
}

}  // namespace

std::vector<fs::path> build_output_candidates(const fs::path& dir, std::string_view declared) {
  // "../../scripts/x.js" must meet the file's real path, which has no "..".
  std::string path;
  normalize_path_into((dir / declared).native(), &path);
  std::string base;
  normalize_path_into(dir.native(), &base);
  std::vector<std::string> list = {path};
  std::vector<PathComponent> parts = components_of(path);
  // An absolute declared path replaces the directory and is searched whole;
  // a relative one from where it leaves the directory.
  size_t first = 0;
  if (!declared.starts_with('/')) {
    std::vector<PathComponent> dir_parts = components_of(base);
    while (first < dir_parts.size() && first < parts.size() && dir_parts[first].kind == parts[first].kind &&
           dir_parts[first].text == parts[first].text) {
      ++first;
    }
  }
  for (size_t i = first; i < parts.size(); ++i) {
    if (parts[i].kind != ComponentKind::Name) continue;
    bool build_dir = false;
    for (std::string_view name : kBuildDirs) build_dir = build_dir || parts[i].text == name;
    if (!build_dir) continue;
    std::string q = build_path(parts, parts.size(), i);
    std::vector<PathComponent> q_parts = components_of(q);
    list.push_back(q);
    std::string beside;  // Q's parent joined with "src" and Q's file name
    if (!q_parts.empty() && q_parts.back().kind == ComponentKind::Name) {
      beside = join(join(build_path(q_parts, q_parts.size() - 1), "src"), q_parts.back().text);
      list.push_back(beside);
    }
    // dist/devtools/stub.mjs is built from src/devtools/stub.ts: "src" in
    // place of the build directory, when that differs from the form above.
    std::vector<PathComponent> in_place = parts;
    in_place[i].text = "src";
    std::string mirrored = build_path(in_place, in_place.size());
    if (mirrored != beside) list.push_back(std::move(mirrored));
    // dist/dev/visualdebug.js, a build variant's folder, comes from
    // src/visualdebug.ts: "src" with the folders below the build directory
    // dropped one at a time.
    while (i + 2 < in_place.size()) {
      in_place.erase(in_place.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      std::string shorter = build_path(in_place, in_place.size());
      if (std::find(list.begin(), list.end(), shorter) == list.end()) list.push_back(std::move(shorter));
    }
    break;
  }
  std::vector<fs::path> out;
  out.reserve(list.size() * 17);
  for (const std::string& c : list) append_with_source_forms(c, &out);
  return out;
}

}  // namespace vrn
