#include "framework/active_framework.h"

#include <algorithm>
#include <system_error>

#include "support/file.h"
#include "support/json_like_js.h"
#include "support/out_of_memory.h"
#include "support/path.h"
#include "support/project_file.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

// The path of `file` relative to `base`, '/'-separated, when the file lies
// under it. Real paths are canonical, so the text after the base's own
// text is the answer; anything else takes the component-wise way.
bool relative_to(const fs::path& file, const fs::path& base, std::string* scratch, std::string_view* out) {
  std::string_view f = file.native();
  std::string_view b = base.native();
  if (f.size() > b.size() && f.starts_with(b) && (f[b.size()] == '/' || b.ends_with('/'))) {
    std::string_view rest = f.substr(b.size());
    if (rest.starts_with('/')) rest.remove_prefix(1);
    if (rest.find("//") == std::string_view::npos && !rest.starts_with("./") &&
        rest.find("/./") == std::string_view::npos && !rest.ends_with('/')) {
      *out = rest;
      return true;
    }
  }
  if (!path_starts_with(file, base)) return false;
  *scratch = relative_path_below(f, b);
  *out = *scratch;
  return true;
}

// Whether a config path below the directory is worth a look on disk: it
// must stay below, and a listing that lacks its first name rules it out
// without asking the file system (an empty listing rules out nothing: the
// directory may just not be listable).
bool may_exist(std::string_view name, const NameSet& names) {
  // A name that could leave the directory never matches: no file outside
  // the project is opened for a definition.
  if (leaves_directory(name)) return false;
  std::string_view first = name.substr(0, name.find('/'));
  if (names.empty() || first.empty() || first == ".") return true;
  return names.find(first) != names.end();
}

GlobOptions framework_glob_options() {
  GlobOptions options;
  options.literal_separator = true;
  options.empty_alternates = true;
  return options;
}

// A prepared glob of a definition, added to `set` when it compiles.
void add_framework_glob(GlobSet* set, std::string_view pattern) {
  std::string err;
  if (std::optional<Glob> compiled = Glob::compile(pattern, framework_glob_options(), &err)) {
    set->add(std::move(*compiled));
  }
}

bool contains_path(const std::vector<fs::path>& list, const fs::path& p) {
  return std::any_of(list.begin(), list.end(), [&](const fs::path& q) { return path_equals(p, q); });
}

bool dependency_matches(const std::string& wanted, const PackageFacts& facts) {
  if (!wanted.empty() && wanted.back() == '*') {
    std::string_view prefix(wanted.data(), wanted.size() - 1);
    auto it = facts.dependencies.lower_bound(std::string(prefix));
    return it != facts.dependencies.end() && std::string_view(*it).starts_with(prefix);
  }
  return facts.dependencies.count(wanted) > 0;
}

// Which signal, if any, activates the framework here; the config-file
// signal also reads the matched file.
bool detect(const fs::path& dir, const NameSet& names, const PackageFacts& facts, bool is_root,
            const FrameworkSettings& settings, const KnownFramework& f, std::optional<MatchedConfig>* config,
            ProjectFileProblems* problems) {
  // The file's text matters only to a definition that reads settings out
  // of it; it is not read for the others.
  const bool reads_settings = !f.variables.empty() || (f.auto_imports && f.auto_imports->disabled_by);
  for (const std::string& name : f.config_file_names) {
    bool found = name.find('/') != std::string::npos ? may_exist(name, names) && vrn::is_regular_file(dir / name)
                                                      : names.count(name) > 0;
    if (!found) continue;
    MatchedConfig matched{name, std::nullopt};
    std::string text;
    if (reads_settings && read_project_file(dir / name, &text, problems)) {
      std::string err;
      if (name.ends_with(".json") && problems && !parse_json_like_js(text, &err)) {
        problems->cannot_parse((dir / name).native(), std::move(err));
      }
      matched.text = std::move(text);
    }
    *config = std::move(matched);
    return true;
  }
  for (const std::string& d : f.detect.dependencies) {
    if (dependency_matches(d, facts)) return true;
  }
  for (const std::string& k : f.detect.package_json_keys) {
    if (facts.keys.count(k)) return true;
  }
  return is_root && std::find(settings.forced.begin(), settings.forced.end(), f.name) != settings.forced.end();
}

// Switched off when the matched config file sets `disabledBy` to false.
bool auto_imports_on(const AutoImports& auto_imports, const std::optional<MatchedConfig>& config) {
  if (!auto_imports.disabled_by || !config || !config->text) return true;
  return read_config_setting(config->name, *config->text, *auto_imports.disabled_by).kind !=
         ConfigValue::Kind::False;
}

}  // namespace

bool ActiveFramework::is_entry(const fs::path& file) const {
  for (const fs::path& d : directories) {
    if (path_starts_with(file, d)) return true;
  }
  if (entry.empty()) return false;
  std::string scratch;
  std::string_view rel;
  for (const fs::path& base : bases) {
    if (relative_to(file, base, &scratch, &rel) && entry.matches(rel)) return true;
  }
  return false;
}

bool ActiveFramework::is_global(const fs::path& file, std::string_view name) const {
  if (global_names.find(name) == global_names.end() || !path_starts_with(file, dir)) return false;
  std::string scratch;
  std::string_view rel;
  for (const GlobalScope& scope : globals) {
    if (scope.names.find(name) == scope.names.end()) continue;
    if (!scope.files) return true;
    for (const fs::path& base : bases) {
      if (relative_to(file, base, &scratch, &rel) && scope.files->matches(rel)) return true;
    }
  }
  return false;
}

NameSet directory_names(const fs::path& dir) {
  NameSet names;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().native();
    if (is_valid_utf8(name)) names.insert(std::move(name));
  }
  throw_if_out_of_memory(ec);
  return names;
}

std::optional<std::string> clean_relative_dir(std::string_view text) {
  text = trim_unicode(text);
  if (text.starts_with('/') || text.starts_with('\\') || text.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t sep = text.find_first_of("/\\", pos);
    if (sep == std::string_view::npos) sep = text.size();
    if (text.substr(pos, sep - pos) == "..") return std::nullopt;
    pos = sep + 1;
  }
  while (text.starts_with("./")) text.remove_prefix(2);
  while (text.ends_with('/')) text.remove_suffix(1);
  if (text.empty() || text == ".") return ".";
  return std::string(text);
}

ConfigValue read_config_setting(std::string_view file_name, std::string_view text, std::string_view key) {
  if (file_name.ends_with(".json")) {
    ParsedJson value = parse_json_like_js(text, nullptr);
    if (!value || !value->is_object()) return ConfigValue::unset();
    auto it = value->find(key);
    if (it == value->end()) return ConfigValue::unset();
    if (it->is_string()) return ConfigValue::of(it->get<std::string>());
    if (it->is_boolean() && !it->get<bool>()) return ConfigValue::literal_false();
    return ConfigValue::unset();
  }
  for (const Language* language : LANGUAGES) {
    ConfigValue v = language->config_value(file_name, text, key);
    if (v.kind != ConfigValue::Kind::Unset) return v;
  }
  return ConfigValue::unset();
}

VariablePairs resolve_variables(const std::map<std::string, std::string>& variables, const MatchedConfig* config) {
  VariablePairs out;
  out.reserve(variables.size());
  for (const auto& [key, fallback] : variables) {
    std::string value = fallback;
    if (config && config->text) {
      ConfigValue setting = read_config_setting(config->name, *config->text, key);
      if (setting.kind == ConfigValue::Kind::Text) {
        if (std::optional<std::string> clean = clean_relative_dir(setting.text)) value = std::move(*clean);
      }
    }
    out.emplace_back("${" + key + "}", std::move(value));
  }
  return out;
}

std::vector<GlobalScope> compile_globals(const std::vector<Globals>& globals,
                                         const std::vector<std::vector<std::string>>& scoped_files) {
  std::vector<GlobalScope> out;
  out.reserve(globals.size());
  for (size_t i = 0; i < globals.size(); ++i) {
    GlobalScope scope;
    if (const auto* bare = std::get_if<std::string>(&globals[i])) {
      scope.names.insert(*bare);
    } else {
      const ScopedGlobals& scoped = std::get<ScopedGlobals>(globals[i]);
      scope.names.insert(scoped.names.begin(), scoped.names.end());
      if (!scoped.files.empty()) {
        scope.files.emplace();
        for (const std::string& glob : scoped_files[i]) add_framework_glob(&*scope.files, glob);
      }
    }
    out.push_back(std::move(scope));
  }
  return out;
}

std::optional<ActiveFramework> activate_framework(const fs::path& dir, const NameSet& names, const PackageFacts& facts,
                                                  bool is_root, const FrameworkSettings& settings,
                                                  const KnownFramework& f, ProjectFileProblems* problems) {
  std::optional<MatchedConfig> config;
  if (!detect(dir, names, facts, is_root, settings, f, &config, problems)) return std::nullopt;

  ActiveFramework out;
  out.name = f.name;
  out.dir = dir;
  const bool auto_imports = f.auto_imports && auto_imports_on(*f.auto_imports, config);
  DefinitionTexts texts;
  ExpansionBudget budget;
  if (!substitute_definition(f, resolve_variables(f.variables, config ? &*config : nullptr), auto_imports, &budget,
                             &texts)) {
    // The config file's values would make the definition expand past the
    // bounds its source was held to: the defaults apply, as they do for a
    // value that is not a safe directory. They fit, having been measured
    // when the definition became known.
    texts = {};
    budget = {};
    substitute_definition(f, default_variables(f.variables), auto_imports, &budget, &texts);
  }

  // Variable values are checked one by one, but two of them side by side
  // could still climb out ("${a}${b}" with "." and "."): what ends up
  // outside the detection directory is left out.
  const fs::path home = normalize_path(dir);
  for (const std::string& text : texts.bases) {
    fs::path base = normalize_path(dir / text);
    if (path_starts_with(base, home) && !contains_path(out.bases, base)) out.bases.push_back(std::move(base));
  }

  for (const std::string& relative : texts.directories) {
    for (const fs::path& base : out.bases) {
      fs::path d = normalize_path(base / relative);
      if (path_equals(d, base) || !path_starts_with(d, home) || contains_path(out.directories, d)) continue;
      out.directories.push_back(std::move(d));
    }
  }

  for (const std::string& glob : texts.entry) add_framework_glob(&out.entry, glob);

  out.globals = compile_globals(f.globals, texts.scoped_files);
  for (const GlobalScope& scope : out.globals) out.global_names.insert(scope.names.begin(), scope.names.end());
  return out;
}

std::vector<ActiveFramework> frameworks_in_directory(const FrameworkSettings& settings, const fs::path& dir,
                                                     const PackageFacts& facts, bool is_root) {
  if (!settings.detect) return {};
  return frameworks_in_directory(settings, dir, directory_names(dir), facts, is_root);
}

std::vector<ActiveFramework> frameworks_in_directory(const FrameworkSettings& settings, const fs::path& dir,
                                                     const NameSet& names, const PackageFacts& facts, bool is_root,
                                                     ProjectFileProblems* problems) {
  std::vector<ActiveFramework> out;
  if (!settings.detect) return out;
  for (const KnownFramework& f : settings.known) {
    if (std::optional<ActiveFramework> active = activate_framework(dir, names, facts, is_root, settings, f, problems)) {
      out.push_back(std::move(*active));
    }
  }
  return out;
}

}  // namespace vrn
