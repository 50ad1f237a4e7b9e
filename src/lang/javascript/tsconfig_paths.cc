#include "lang/javascript/tsconfig_paths.h"

#include <string>
#include <unordered_set>

#include "lang/javascript/jsonc.h"
#include "support/path.h"

namespace vrn {

namespace {

// A '.' after the first byte of the file name ("base.json", not "base" or
// ".base").
bool has_extension(const fs::path& path) {
  const std::string& s = path.native();
  size_t slash = s.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = s.rfind('.');
  return dot != std::string::npos && dot > start;
}

}  // namespace

std::optional<PathAlias> path_mapping(std::string_view key, const Json& value, const fs::path& base,
                                      const fs::path& scope) {
  const bool wildcard = key.ends_with('*');
  if (!value.is_array()) return std::nullopt;
  PathAlias alias;
  for (const Json& element : value) {
    if (!element.is_string()) continue;
    std::string_view target = element.get_ref<const std::string&>();
    if (wildcard) target = target.substr(0, target.find('*'));
    while (target.ends_with('/')) target.remove_suffix(1);
    alias.targets.push_back(normalize_path(base / target));
  }
  if (alias.targets.empty()) return std::nullopt;
  while (key.ends_with('*')) key.remove_suffix(1);
  alias.dir = scope;
  alias.key = std::string(key);
  alias.prefix = wildcard;
  return alias;
}

std::vector<PathAlias> read_tsconfig_paths(const fs::path& dir, std::string_view file_name, std::string_view text,
                                           const ConfigFiles& files) {
  fs::path current_dir = dir;
  fs::path current_file = dir / file_name;
  std::string current_text(text);
  std::unordered_set<fs::path, PathHash, PathEq> visited;
  for (int count = 1;; ++count) {
    std::string err;
    ParsedJson json = parse_jsonc(current_text, &err);
    if (!json) files.refused(current_file, std::move(err));
    if (!json || !json->is_object()) return {};
    auto options = json->find("compilerOptions");
    if (options != json->end() && options->is_object()) {
      auto paths = options->find("paths");
      if (paths != options->end() && paths->is_object()) {
        // The baseUrl of the file that holds "paths" is the one that counts.
        auto base_url = options->find("baseUrl");
        std::string_view base_text = ".";
        if (base_url != options->end() && base_url->is_string()) base_text = base_url->get_ref<const std::string&>();
        fs::path base = normalize_path(current_dir / base_text);
        std::vector<PathAlias> out;
        for (const auto& [key, value] : paths->items()) {
          if (auto alias = path_mapping(key, value, base, dir)) out.push_back(std::move(*alias));
        }
        return out;
      }
    }
    // Package names, absolute paths and arrays of files are not followed.
    auto extends = json->find("extends");
    if (extends == json->end() || !extends->is_string()) return {};
    std::string_view target = extends->get_ref<const std::string&>();
    if (target.empty() || target[0] != '.') return {};
    fs::path next = normalize_path(current_dir / target);
    // "./base" means base.json. A name with another extension, such as
    // "./tsconfig.app", is tried as written and then with ".json" appended,
    // as the compiler does.
    std::optional<fs::path> with_json;
    if (!has_extension(next)) {
      next = append_extension(next, "json");
    } else if (!next.native().ends_with(".json")) {
      with_json = append_extension(next, "json");
    }
    // Checked before reading, so the file past the limit is never opened.
    if (visited.count(next) || count >= kMaxExtendsChain) return {};
    bool read = files.read_text(next, &current_text);
    if (!read && with_json) {
      next = std::move(*with_json);
      read = !visited.count(next) && files.read_text(next, &current_text);
    }
    if (!read) return {};
    visited.insert(next);
    current_file = next;
    current_dir = next.parent_path();
    if (current_dir.empty()) return {};
  }
}

}  // namespace vrn
