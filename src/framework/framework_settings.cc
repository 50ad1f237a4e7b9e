/*
 * Builds the set of frameworks a run knows, and turns definitions into checked, expanded entries.
 * resolve_frameworks starts from the built-in table, adds a project file (one given, or the first
 * fixed name found in the current directory), then the inline definitions; a later definition
 * replaces an earlier one of the same name. A project file is mapped, measured against a fresh
 * ExpansionBudget and validated; inline definitions are measured and validated. A source failing
 * any step is left out whole, and its problem becomes a message rather than stopping the run. The
 * other helpers check path texts, expand brace patterns and format the list of known frameworks.
 */
#include "framework/framework_settings.h"

#include <algorithm>

#include "finder/glob.h"
#include "framework/builtin_frameworks.h"
#include "framework/framework_reader.h"
#include "reporter/escape.h"
#include "support/fatal.h"
#include "support/file.h"
#include "support/path.h"
#include "support/unicode.h"
#include "support/value_text.h"

namespace vrn {

namespace {

// Tried in this order, so a .yaml file wins when several of these files exist.
constexpr std::string_view kFrameworkFileNames[] = {"velko.frameworks.yaml", "velko.frameworks.yml",
                                                    "velko.frameworks.json"};

// Lets a .JSON or .Json file read as JSON; only ASCII letters are folded.
bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The text after the last dot of the file name; a name that only starts
// with a dot has none.
std::string_view extension_of(const fs::path& path) {
  // "a.b.json" gives "json"; a file named ".json" gives nothing and so reads as YAML.
  std::string_view name = path_file_name(path.native());
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// The first variable `text` uses that `variables` does not declare.
std::optional<std::string_view> undeclared_variable(std::string_view text,
                                                    const std::map<std::string, std::string>& variables) {
  // The name runs from just after "${" to the next '}', or to the end of the text when nothing
  // closes it, so "a/${src" checks "src". With variables {srcDir}, "${srcDir}/${out}" gives "out".
  size_t pos = 0;
  while ((pos = text.find("${", pos)) != std::string_view::npos) {
    size_t start = pos + 2;
    size_t close = text.find('}', start);
    std::string_view name = text.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start);
    if (variables.find(std::string(name)) == variables.end()) return name;
    pos = start;
  }
  return std::nullopt;
}

// Characters, not bytes: every byte but a UTF-8 continuation byte.
size_t char_count(std::string_view s) {
  // Used to pad names to a width in characters, so a multi-byte name is not padded short.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// True for an absolute text or one with a ".." segment anywhere: "a/../b" and "a/.." are true,
// "..a" and "a/b.." are not. Only '/' separates segments. Looping while pos <= size also checks
// the segment after the last slash; an empty text is a single empty segment and gives false.
bool leaves_directory(std::string_view text) {
  if (text.starts_with('/')) return true;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t slash = text.find('/', pos);
    if (slash == std::string_view::npos) slash = text.size();
    if (text.substr(pos, slash - pos) == "..") return true;
    pos = slash + 1;
  }
  return false;
}

FrameworkSettings default_framework_settings() {
  FrameworkSettings out;
  std::string message;
  // The built-in table is measured under the same budget as a user source; if it does not fit, the
  // run stops with the budget's message.
  if (!extend_known_frameworks(&out.known, builtin_frameworks(), &message)) {
    fatal("frameworks.yaml expands within bounds: " + message);
  }
  return out;
}

bool expand_definitions(const std::vector<Framework>& definitions, ExpansionBudget* budget,
                        std::vector<KnownFramework>* out) {
  // A null out only measures. The work done, and the budget used, are the same either way, so a
  // source that was measured adds later without failing.
  if (out) out->reserve(definitions.size());
  for (const Framework& definition : definitions) {
    std::vector<std::string> config_file_names;
    for (const std::string& pattern : definition.detect.config_files) {
      // All patterns of all definitions draw on the one budget, so many small patterns add up.
      std::vector<std::string> names = expand_braces(pattern, budget);
      config_file_names.insert(config_file_names.end(), std::make_move_iterator(names.begin()),
                               std::make_move_iterator(names.end()));
    }
    // What a directory that gives no config values gets; activation falls
    // back to it when a config file's values would take more.
    DefinitionTexts texts;
    substitute_definition(definition, default_variables(definition.variables), true, budget, &texts);
    // expand_braces returns its partial list when the shared budget runs out; this check turns
    // that into failure before anything is copied.
    if (budget->exhausted()) return false;
    // Copied only once it fits: its texts are then few and short.
    if (out) {
      KnownFramework& entry = out->emplace_back();
      // Assigns only the Framework part. config_file_names holds the brace-expanded detect
      // patterns, in pattern order.
      static_cast<Framework&>(entry) = definition;
      entry.config_file_names = std::move(config_file_names);
    }
  }
  return true;
}

bool fits_expansion_budget(const std::vector<Framework>& definitions, std::string* message) {
  ExpansionBudget budget;
  // A fresh budget per call, so each source is measured on its own.
  if (expand_definitions(definitions, &budget, nullptr)) return true;
  *message = expansion_message(budget);
  return false;
}

bool extend_known_frameworks(std::vector<KnownFramework>* known, const std::vector<Framework>& definitions,
                             std::string* message) {
  // Everything is expanded before anything is added, so a source past its
  // budget leaves the list as it was.
  ExpansionBudget budget;
  std::vector<KnownFramework> entries;
  if (!expand_definitions(definitions, &budget, &entries)) {
    if (message) *message = expansion_message(budget);
    return false;
  }
  for (KnownFramework& entry : entries) {
    // Replacement keeps the list order. Two definitions of one name in the same source end up as
    // the later one, at the first one's place.
    auto same = std::find_if(known->begin(), known->end(),
                             [&](const KnownFramework& k) { return k.name == entry.name; });
    if (same != known->end()) {
      *same = std::move(entry);
    } else {
      known->push_back(std::move(entry));
    }
  }
  return true;
}

std::optional<fs::path> find_framework_file(const fs::path& dir) {
  for (std::string_view name : kFrameworkFileNames) {
    fs::path candidate = dir / name;
    // A directory with one of these names is skipped.
    if (vrn::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

bool parse_framework_file(std::string_view text, bool json, std::vector<Framework>* out, std::string* message) {
  // Mapping, then the budget, then validation, stopping at the first problem. Validation only sees
  // definitions that fit, and out is written only on success.
  std::optional<FrameworkFile> file =
      json ? read_framework_file_json(text, message) : read_framework_file_yaml(text, message);
  if (!file) return false;
  if (!fits_expansion_budget(file->frameworks, message)) return false;
  for (const Framework& f : file->frameworks) {
    if (std::optional<std::string> problem = validate_framework(f)) {
      *message = std::move(*problem);
      return false;
    }
  }
  *out = std::move(file->frameworks);
  return true;
}

bool load_framework_file(const fs::path& path, std::string_view shown, std::vector<Framework>* out,
                         std::string* message) {
  std::string text;
  // A file over kConfigFileLimit or one that cannot be read gives the read error instead of a
  // parse.
  ReadResult read = read_text_file(path, &text, kConfigFileLimit);
  std::string problem;
  if (!read.ok()) {
    problem = read.error;
  } else if (parse_framework_file(text, ascii_iequals(extension_of(path), "json"), out, &problem)) {
    return true;
  }
  *message = std::string(shown) + ": " + problem;
  return false;
}

std::optional<std::string> validate_framework(const Framework& f) {
  // Check 1: a name that is empty or only white space is refused.
  if (trim_unicode(f.name).empty()) return "a framework needs a name";

  // 2. Every path text stays inside the project and names only declared
  // variables.
  std::vector<const std::string*> paths;
  for (const std::string& s : f.bases) paths.push_back(&s);
  for (const std::string& s : f.directories) paths.push_back(&s);
  if (f.auto_imports) {
    for (const std::string& s : f.auto_imports->directories) paths.push_back(&s);
  }
  for (const std::string& s : f.entry) paths.push_back(&s);
  for (const Globals& g : f.globals) {
    if (const auto* scoped = std::get_if<ScopedGlobals>(&g)) {
      for (const std::string& s : scoped->files) paths.push_back(&s);
    }
  }
  // Variable values are held to the same two rules as paths, so a value may refer only to declared
  // variables.
  for (const auto& [key, value] : f.variables) paths.push_back(&value);
  for (const std::string* text : paths) {
    if (leaves_directory(*text)) {
      // For name "app" and text "../x": "app: '../x' must stay inside the project directory".
      return clip_value(f.name) + ": '" + clip_value(*text) + "' must stay inside the project directory";
    }
    if (std::optional<std::string_view> name = undeclared_variable(*text, f.variables)) {
      return clip_value(f.name) + ": '" + clip_value(*text) + "' uses ${" + clip_value(*name) +
             "}, which `variables` does not declare";
    }
  }

  // 3. Every global has a name.
  for (const Globals& g : f.globals) {
    bool unnamed = false;
    if (const auto* bare = std::get_if<std::string>(&g)) {
      unnamed = trim_unicode(*bare).empty();
    } else {
      // Any blank name in a scoped record flags it; an empty names list is not flagged.
      for (const std::string& n : std::get<ScopedGlobals>(g).names) unnamed = unnamed || trim_unicode(n).empty();
    }
    if (unnamed) return clip_value(f.name) + ": a global needs a name";
  }

  // 4. Every glob compiles, each variable standing in as one letter.
  std::vector<const std::string*> globs;
  for (const std::string& s : f.entry) globs.push_back(&s);
  for (const Globals& g : f.globals) {
    if (const auto* scoped = std::get_if<ScopedGlobals>(&g)) {
      for (const std::string& s : scoped->files) globs.push_back(&s);
    }
  }
  GlobOptions options;
  options.literal_separator = true;
  options.empty_alternates = true;
  VariablePairs stand_ins;
  for (const auto& [key, value] : f.variables) stand_ins.emplace_back("${" + key + "}", "x");
  for (const std::string* glob : globs) {
    std::string err;
    if (!Glob::compile(substitute_variables(*glob, stand_ins), options, &err)) {
      return clip_value(f.name) + ": glob '" + clip_value(*glob) + "': " + err;
    }
  }
  return std::nullopt;
}

std::vector<std::string> expand_braces(std::string_view text, ExpansionBudget* source) {
  // Depth first with a stack of texts still to expand, so the names come
  // out in the order the alternatives are written, and nothing the user
  // writes can make it recurse. The budget bounds the work a text with
  // many groups could ask for; the source's budget, what all its patterns
  // ask for together.
  std::vector<std::string> out;
  // A text the source budget cannot hold gives no names at all.
  if (source && !source->take_bytes(text.size())) return out;
  std::vector<std::string> pending{std::string(text)};
  // A local cap, so that a single text is bounded even when no source budget is passed.
  size_t budget = size_t{1} << 24;  // bytes of texts built
  // At kMaxBraceNames results, the texts still pending are dropped.
  while (!pending.empty() && out.size() < kMaxBraceNames) {
    std::string current = std::move(pending.back());
    pending.pop_back();
    size_t open = current.find('{');
    // No '{', or a '{' as the last character, leaves the text as one literal name: "a{" gives
    // "a{".
    if (open == std::string::npos || open + 1 == current.size()) {
      if (source && !source->take_texts(1)) return out;
      out.push_back(std::move(current));
      continue;
    }
    std::vector<std::pair<size_t, size_t>> pieces;  // start, length
    size_t depth = 1;
    size_t start = open + 1;
    size_t close = std::string::npos;
    // Finds the brace that matches the first '{', splitting on commas at its own depth only. In
    // "{x,{y,z}}" the pieces are "x" and "{y,z}", and the inner group is expanded when that piece
    // is popped later.
    for (size_t i = open + 1; i < current.size(); ++i) {
      char c = current[i];
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) {
          close = i;
          break;
        }
      } else if (c == ',' && depth == 1) {
        pieces.emplace_back(start, i - start);
        start = i + 1;
      }
    }
    // An unclosed first group keeps the whole text literal, including any later groups: "a{b,{c}"
    // stays as it is.
    if (close == std::string::npos) {
      if (source && !source->take_texts(1)) return out;
      out.push_back(std::move(current));
      continue;
    }
    // The last piece runs to the closing brace, so "a{}b" gives the single name "ab" and "{x}"
    // gives "x".
    pieces.emplace_back(start, close - start);
    std::string_view whole = current;
    std::string_view prefix = whole.substr(0, open);
    std::string_view suffix = whole.substr(close + 1);
    // Pushed last to first, so the first alternative is expanded first.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      // For "a{b,c}d", "acd" is pushed and then "abd", so "abd" is popped and output first. Every
      // text built is charged to both budgets.
      size_t size = prefix.size() + it->second + suffix.size();
      // On running out, the names built so far are returned; the caller checks the source budget.
      if (size > budget || (source && !source->take_bytes(size))) return out;
      budget -= size;
      std::string next;
      next.reserve(size);
      next.append(prefix).append(whole.substr(it->first, it->second)).append(suffix);
      pending.push_back(std::move(next));
    }
  }
  return out;
}

std::vector<std::string> framework_list_lines(const std::vector<KnownFramework>& known, size_t width) {
  std::vector<std::string> lines;
  lines.reserve(known.size());
  for (const KnownFramework& f : known) {
    // A name shorter than width characters is padded to it, and a longer one is left whole; two
    // spaces follow. For example, "abc" at width 6 gets 3 + 2 spaces before its signals.
    std::string line = visible(f.name);
    size_t chars = char_count(line);
    if (chars < width) line.append(width - chars, ' ');
    line += "  ";
    bool first = true;
    // A signal: the project's text between words of our own.
    auto add = [&](std::string_view before, std::string_view text, std::string_view after = {}) {
      if (!first) line += ", ";
      first = false;
      line.append(before);
      append_visible(&line, text);
      line.append(after);
    };
    // Signals are listed as config files, then dependencies, then package.json keys; a framework
    // with none ends with the two spaces.
    for (const std::string& c : f.detect.config_files) add({}, c);
    for (const std::string& d : f.detect.dependencies) add("dependency ", d);
    for (const std::string& k : f.detect.package_json_keys) add("package.json \"", k, "\"");
    lines.push_back(std::move(line));
  }
  return lines;
}

ResolvedFrameworks resolve_frameworks(const FrameworkInputs& in) {
  ResolvedFrameworks out;
  FrameworkSettings& s = out.settings;
  s = default_framework_settings();

  // A given file wins. The current directory is searched only without one, and with neither there
  // is no project file.
  std::optional<fs::path> file = in.file;
  std::string shown;
  if (file) {
    shown = path_to_text(*file);
  } else if (in.current_dir) {
    file = find_framework_file(*in.current_dir);
    if (file) shown = path_to_text(*file);
  }
  // Each source was measured against its expansion budget when it was
  // read or checked, so adding it does not fail.
  if (file) {
    std::vector<Framework> definitions;
    std::string message;
    if (load_framework_file(*file, shown, &definitions, &message)) {
      extend_known_frameworks(&s.known, definitions);
    } else {
      out.messages.push_back(std::move(message));
    }
  }

  std::string inline_problem;
  // Inline definitions arrive already mapped, so only the budget and validation run. Either
  // failing leaves all of them out, with only the first problem reported.
  if (fits_expansion_budget(in.inline_definitions, &inline_problem)) {
    for (const Framework& f : in.inline_definitions) {
      if (std::optional<std::string> problem = validate_framework(f)) {
        inline_problem = std::move(*problem);
        break;
      }
    }
  }
  if (inline_problem.empty()) {
    // Added after the project file, so an inline definition replaces a file definition of the same
    // name.
    extend_known_frameworks(&s.known, in.inline_definitions);
  } else {
    out.messages.push_back(std::move(inline_problem));
  }

  for (const std::string& name : in.forced) {
    // Checked against the final list, so a name defined only in the project file or inline counts
    // as known.
    bool known = std::any_of(s.known.begin(), s.known.end(), [&](const KnownFramework& k) { return k.name == name; });
    if (!known) {
      std::string message = "'";
      message += clip_value(name);
      message += "' is not a framework velko knows (velko --list-frameworks prints them)";
      out.messages.push_back(std::move(message));
    }
  }
  // Unknown names are still kept in forced as given; only the message reports them.
  s.forced = in.forced;
  // Turns off detection only; forced names are still set.
  if (in.no_frameworks) s.detect = false;
  return out;
}

}  // namespace vrn
