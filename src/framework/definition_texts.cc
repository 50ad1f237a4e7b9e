/*
 * Builds a definition's texts with variable values put in, charging an ExpansionBudget before each
 * text is built so an oversized expansion stops early. The core is substitute_variables: it counts
 * a reference's matches, pays for the resulting size, and then rebuilds the text in one pass.
 * substitute_definition runs it over bases and directories with the values as written. It then
 * pays up front for the base-by-directory join its caller performs. Finally it runs it over entry
 * and scoped globs, with the values escaped for glob use and leading "./" removed.
 */
#include "framework/definition_texts.h"

#include <algorithm>
#include <limits>

#include "finder/glob.h"

namespace vrn {

namespace {

// The size of escape_glob(value): each of "?*[]{}" gets a bracket on
// either side.
uint64_t escaped_size(std::string_view value) {
  auto specials = std::count_if(value.begin(), value.end(), [](char c) {
    return c == '?' || c == '*' || c == '[' || c == ']' || c == '{' || c == '}';
  });
  // For example, "a*b" is charged 3 + 2 × 1 = 5 bytes.
  return value.size() + 2 * static_cast<uint64_t>(specials);
}

// The values made literal for use inside a glob.
bool escape_values(const VariablePairs& variables, ExpansionBudget* budget, VariablePairs* out) {
  out->reserve(variables.size());
  for (const auto& [reference, value] : variables) {
    // The bytes are charged before escape_glob builds the text; on failure, `out` keeps only the
    // values escaped so far.
    if (!budget->take_bytes(escaped_size(value))) return false;
    out->emplace_back(reference, escape_glob(value));
  }
  return true;
}

bool substitute_all(const std::vector<std::string>& texts, const VariablePairs& variables, ExpansionBudget* budget,
                    std::vector<std::string>* out) {
  for (const std::string& text : texts) {
    // The slot is added before substitution, so `out` keeps one entry per text in order, with the
    // last one unfinished on failure.
    out->emplace_back();
    if (!substitute_variables(text, variables, budget, &out->back())) return false;
  }
  return true;
}

// Globs of a definition: values escaped, leading "./" removed.
bool substitute_globs(const std::vector<std::string>& globs, const VariablePairs& literal, ExpansionBudget* budget,
                      std::vector<std::string>* out) {
  out->reserve(globs.size());
  if (!substitute_all(globs, literal, budget, out)) return false;
  for (std::string& glob : *out) {
    size_t dots = 0;
    while (std::string_view(glob).substr(dots).starts_with("./")) dots += 2;
    glob.erase(0, dots);
  }
  return true;
}

uint64_t total_size(const std::vector<std::string>& texts) {
  uint64_t total = 0;
  for (const std::string& t : texts) total += t.size();
  return total;
}

}  // namespace

bool substitute_variables(std::string_view text, const VariablePairs& variables, ExpansionBudget* budget,
                          std::string* out) {
  // One text and the size of the unsubstituted copy are paid for before the copy is made.
  if (!budget->take_texts(1) || !budget->take_bytes(text.size())) return false;
  out->assign(text);
  std::string next;
  for (const auto& [reference, value] : variables) {
    // A reference begins "${": once none is left, no later variable can
    // match.
    if (out->find("${") == std::string::npos) break;
    // Matches are counted without overlap, each search resuming just past the previous match,
    // exactly as the rebuild loop below steps.
    uint64_t count = 0;
    for (size_t pos = out->find(reference); pos != std::string::npos;
         pos = out->find(reference, pos + reference.size())) {
      ++count;
    }
    if (count == 0) continue;
    // Worked example: text "${a}/${a}" (9 bytes), reference "${a}" (4), value "src" (3), count 2
    // gives 9 - 8 + 6 = 7 bytes, which is "src/src".
    if (!budget->take_bytes(out->size() - count * reference.size() + count * value.size())) return false;
    // Built anew in one pass: replacing in place would move the rest of
    // the text once per reference.
    next.clear();
    size_t from = 0;
    for (size_t pos = out->find(reference); pos != std::string::npos; pos = out->find(reference, from)) {
      next.append(*out, from, pos - from).append(value);
      from = pos + reference.size();
    }
    next.append(*out, from);
    // Swapping keeps next's old buffer for reuse by the following variable, instead of allocating
    // a new one.
    out->swap(next);
  }
  return true;
}

std::string substitute_variables(std::string_view text, const VariablePairs& variables) {
  // Neither bound can run out, so the ignored result is always true.
  ExpansionBudget unbounded{std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()};
  std::string out;
  substitute_variables(text, variables, &unbounded, &out);
  return out;
}

VariablePairs default_variables(const std::map<std::string, std::string>& variables) {
  VariablePairs out;
  out.reserve(variables.size());
  // Key "srcDir" becomes reference "${srcDir}"; iterating the map gives the pairs in key order.
  for (const auto& [key, fallback] : variables) out.emplace_back("${" + key + "}", fallback);
  return out;
}

bool substitute_definition(const Framework& f, const VariablePairs& variables, bool auto_imports_on,
                           ExpansionBudget* budget, DefinitionTexts* out) {
  out->bases.reserve(f.bases.size());
  if (!substitute_all(f.bases, variables, budget, &out->bases)) return false;
  // The autoImports directories below are appended to this same vector, after the definition's
  // own.
  if (!substitute_all(f.directories, variables, budget, &out->directories)) return false;
  if (auto_imports_on && f.auto_imports &&
      !substitute_all(f.auto_imports->directories, variables, budget, &out->directories)) {
    return false;
  }
  // Every directory joined to every base: as many paths, each the two
  // texts and a separator long.
  const uint64_t bases = out->bases.size();
  const uint64_t directories = out->directories.size();
  // Each path is a base, "/" and a directory. With 2 bases totalling 4 bytes and 3 directories
  // totalling 10 bytes, that is 6 texts and 3 × 4 + 2 × 10 + 6 = 38 bytes.
  if (!budget->take_texts(bases * directories) ||
      !budget->take_bytes(directories * total_size(out->bases) + bases * total_size(out->directories) +
                          bases * directories)) {
    return false;
  }

  // Escaped values are needed, and paid for, only when there is an entry glob or a scoped globals
  // element to put them in.
  bool has_globs = !f.entry.empty() || std::any_of(f.globals.begin(), f.globals.end(), [](const Globals& g) {
    return std::holds_alternative<ScopedGlobals>(g);
  });
  VariablePairs literal;
  if (has_globs && !escape_values(variables, budget, &literal)) return false;
  if (!substitute_globs(f.entry, literal, budget, &out->entry)) return false;
  out->scoped_files.reserve(f.globals.size());
  for (const Globals& g : f.globals) {
    // There is one slot per globals element; a bare name leaves its slot empty so the indexes stay
    // aligned with f.globals.
    out->scoped_files.emplace_back();
    const auto* scoped = std::get_if<ScopedGlobals>(&g);
    if (scoped && !substitute_globs(scoped->files, literal, budget, &out->scoped_files.back())) return false;
  }
  return true;
}

}  // namespace vrn
