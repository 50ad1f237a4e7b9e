// What a package.json declares: entry files (widened to the sources they
// are built from) and the dependency names and keys framework detection
// reads.
#include <string>
#include <vector>

#include "lang/javascript/build_output.h"
#include "lang/javascript/javascript_language.h"
#include "lang/javascript/script_tokens.h"
#include "support/json_like_js.h"

namespace vrn {

namespace {

constexpr std::string_view kManifestName = "package.json";

ParsedJson parse_manifest(std::string_view name, std::string_view text) {
  if (name != kManifestName) return {};
  ParsedJson json = parse_json_like_js(text, nullptr);
  if (!json || !json->is_object()) return {};
  return json;
}

// Every string in `value`, depth first: array elements in order, object
// values in key order. An explicit stack, since nesting depth is the
// file's to choose.
void collect_strings(const Json& value, std::vector<std::string>* out) {
  std::vector<const Json*> stack = {&value};
  while (!stack.empty()) {
    const Json* v = stack.back();
    stack.pop_back();
    if (v->is_string()) {
      out->push_back(v->get<std::string>());
    } else if (v->is_array() || v->is_object()) {
      // Pushed in reverse so the first child is visited first.
      for (auto it = v->crbegin(); it != v->crend(); ++it) stack.push_back(&*it);
    }
  }
}

std::string_view strip_dot_slashes(std::string_view text) {
  while (text.starts_with("./")) text.remove_prefix(2);
  return text;
}

}  // namespace

std::vector<fs::path> JavaScriptLanguage::manifest_entries(const fs::path& dir, std::string_view manifest_name,
                                                           std::string_view text) const {
  ParsedJson json = parse_manifest(manifest_name, text);
  if (!json) return {};
  std::vector<std::string> declared;
  for (const char* key : {"main", "module", "browser", "types", "typings", "unpkg"}) {
    auto it = json->find(key);
    if (it != json->end() && it->is_string()) declared.push_back(it->get<std::string>());
  }
  for (const char* key : {"bin", "exports", "imports"}) {
    auto it = json->find(key);
    if (it != json->end()) collect_strings(*it, &declared);
  }
  // Bare file names and package names say nothing about where a file lies.
  std::vector<std::string> texts;
  for (std::string& t : declared) {
    if (!t.empty() && (t[0] == '.' || t.starts_with("dist") || t.find('/') != std::string::npos)) {
      texts.push_back(std::move(t));
    }
  }
  if (auto files = json->find("files"); files != json->end() && files->is_array()) {
    for (const Json& f : *files) {
      if (!f.is_string()) continue;
      const std::string& s = f.get_ref<const std::string&>();
      if (s.find('*') != std::string::npos || !has_supported_extension(s)) continue;
      texts.emplace_back(strip_dot_slashes(s));
    }
  }
  if (auto scripts = json->find("scripts"); scripts != json->end() && scripts->is_object()) {
    for (const Json& command : *scripts) {
      if (!command.is_string()) continue;
      for (std::string& token : script_file_tokens(command.get_ref<const std::string&>())) {
        texts.push_back(std::move(token));
      }
    }
  }
  std::vector<fs::path> out;
  for (const std::string& t : texts) {
    for (fs::path& candidate : build_output_candidates(dir, strip_dot_slashes(t))) {
      out.push_back(std::move(candidate));
    }
  }
  return out;
}

PackageFacts JavaScriptLanguage::manifest_dependencies(std::string_view manifest_name, std::string_view text) const {
  PackageFacts facts;
  ParsedJson json = parse_manifest(manifest_name, text);
  if (!json) return facts;
  for (const char* table : {"dependencies", "devDependencies", "peerDependencies", "optionalDependencies"}) {
    auto it = json->find(table);
    if (it == json->end() || !it->is_object()) continue;
    for (const auto& [name, version] : it->items()) facts.dependencies.insert(name);
  }
  for (const auto& [key, value] : json->items()) facts.keys.insert(key);
  return facts;
}

}  // namespace vrn
