/*
 * Reads the source text of a dynamic import's argument as a module reference. A quoted string with
 * no quote, '$', backslash or backtick inside is taken as written. A template literal is cut into
 * its static parts by template_parts, and template_glob joins them into a glob. template_glob
 * refuses glob or escape characters, a pattern with no '*', and a fixed base that glob_base gives
 * back neither empty nor starting with '.'.
 */
#include "lang/javascript/template_glob.h"

#include <vector>

#include "support/path.h"

namespace vrn {

std::optional<std::string> template_glob(std::span<const std::string_view> parts) {
  for (std::string_view part : parts)
    if (part.find_first_of("[{*\\`") != std::string_view::npos) return std::nullopt;
  std::string pattern;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && !(!pattern.empty() && pattern.back() == '*')) pattern += '*';
    pattern += parts[i];
  }
  // A query string is no part of the module's path.
  if (size_t q = pattern.find('?'); q != std::string::npos) pattern.resize(q);
  if (pattern.find('*') == std::string::npos) return std::nullopt;
  auto base = glob_base(pattern);
  if (!base || (!base->first.empty() && base->first[0] != '.')) return std::nullopt;
  return pattern;
}

namespace {

// The static parts of a template's inside, cut at each "${...}"; false
// when a substitution is not closed.
bool template_parts(std::string_view inside, std::vector<std::string_view>* parts) {
  size_t part_start = 0;
  size_t i = 0;
  while (i < inside.size()) {
    if (inside[i] == '$' && i + 1 < inside.size() && inside[i + 1] == '{') {
      parts->push_back(inside.substr(part_start, i - part_start));
      // Depth counts nested braces, so "${f({x: 1})}" ends at its own closing brace rather than at
      // the first '}'.
      size_t depth = 1;
      size_t j = i + 2;
      for (; j < inside.size(); ++j) {
        if (inside[j] == '{') {
          ++depth;
        } else if (inside[j] == '}' && --depth == 0) {
          break;
        }
      }
      if (j >= inside.size()) return false;
      i = j + 1;
      part_start = i;
      continue;
    }
    ++i;
  }
  parts->push_back(inside.substr(part_start));
  return true;
}

}  // namespace

DynamicImportTarget classify_dynamic_import(std::string_view arg) {
  DynamicImportTarget dynamic;
  if (arg.size() < 2) return dynamic;
  char open = arg.front();
  char close = arg.back();
  std::string_view inside = arg.substr(1, arg.size() - 2);
  if ((open == '"' || open == '\'') && close == open) {
    // Any of these bytes sends the argument to Dynamic, as "'./\x61'" and "'./$x'" show in the
    // tests.
    if (inside.find_first_of("\"$'\\`") != std::string_view::npos) return dynamic;
    return {ImportKind::Namespace, std::string(inside)};
  }
  if (open == '`' && close == '`') {
    std::vector<std::string_view> parts;
    if (!template_parts(inside, &parts)) return dynamic;
    if (std::optional<std::string> glob = template_glob(parts)) return {ImportKind::Glob, std::move(*glob)};
  }
  return dynamic;
}

}  // namespace vrn
