#include "graph/project_index.h"

#include <algorithm>

#include "entry/entry_scan.h"
#include "lang/language.h"
#include "pipeline/analysis.h"
#include "support/file.h"

namespace vrn {

namespace {

// The path without its last extension, or nothing when the file name has
// none (a name whose only dot is its first character has none).
std::optional<fs::path> strip_extension(const fs::path& path) {
  const std::string& s = path.native();
  size_t slash = s.rfind('/');
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = s.rfind('.');
  if (dot == std::string::npos || dot <= name_start) return std::nullopt;
  return fs::path(s.substr(0, dot));
}

}  // namespace

void ProjectIndex::add_file(fs::path real_path, uint32_t id) {
  fs::path s1 = strip_extension(real_path).value_or(real_path);
  if (auto s2 = strip_extension(s1)) {
    if (auto s3 = strip_extension(*s2)) known_paths.insert(std::move(*s3));
    known_paths.insert(std::move(*s2));
  }
  known_paths.insert(std::move(s1));
  known_paths.insert(real_path.parent_path());
  file_ids.insert_or_assign(std::move(real_path), id);
}

std::vector<PathAlias> load_project_configs(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots) {
  std::vector<PathAlias> out;
  for (const fs::path& dir : project_directories(files, roots)) {
    for (const Language* language : LANGUAGES) {
      for (std::string_view name : language->config_file_names()) {
        std::string text;
        if (!read_text_file(dir / name, &text, kConfigFileLimit).ok()) continue;
        for (PathAlias& alias : language->read_project_config(dir, name, text)) out.push_back(std::move(alias));
      }
    }
  }
  return out;
}

void sort_aliases(std::vector<PathAlias>* aliases) {
  std::vector<std::pair<size_t, size_t>> keys;  // (depth, key length) per alias
  std::vector<size_t> order(aliases->size());
  keys.reserve(aliases->size());
  for (size_t i = 0; i < aliases->size(); ++i) {
    order[i] = i;
    keys.emplace_back(path_depth((*aliases)[i].dir.native()), (*aliases)[i].key.size());
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (keys[a].first != keys[b].first) return keys[a].first > keys[b].first;
    return keys[a].second > keys[b].second;
  });
  std::vector<PathAlias> sorted;
  sorted.reserve(aliases->size());
  for (size_t i : order) sorted.push_back(std::move((*aliases)[i]));
  *aliases = std::move(sorted);
}

}  // namespace vrn
