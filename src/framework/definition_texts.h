// A definition's path and glob texts with its variables replaced by their
// values: what one directory's frameworks are built from, and what a new
// definition is measured by against its source's expansion budget.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/expansion_budget.h"
#include "framework/framework.h"

namespace vrn {

// Reference text ("${srcDir}") and value, per variable in key order.
using VariablePairs = std::vector<std::pair<std::string, std::string>>;

// Replaces every reference in `text`, one variable at a time in key order,
// each over the whole text (so a value holding a later reference is
// replaced again). False, with `out` unfinished, when `budget` runs out
// before the next text is built.
bool substitute_variables(std::string_view text, const VariablePairs& variables, ExpansionBudget* budget,
                          std::string* out);
// The same without a bound, for texts whose values never grow them.
std::string substitute_variables(std::string_view text, const VariablePairs& variables);

// Each variable with its default value.
VariablePairs default_variables(const std::map<std::string, std::string>& variables);

struct DefinitionTexts {
  std::vector<std::string> bases;        // values as written
  std::vector<std::string> directories;  // `directories`, then those of `autoImports` when on
  // Values matched literally, every leading "./" removed.
  std::vector<std::string> entry;
  // Per element of `globals`, its `files` prepared as `entry` is; empty
  // for a bare name.
  std::vector<std::vector<std::string>> scoped_files;
};

// The texts of `framework` with `variables` replaced. The budget also pays
// for joining every directory to every base, which the caller does next.
// False, with `out` unfinished, when it runs out first.
bool substitute_definition(const Framework& framework, const VariablePairs& variables, bool auto_imports_on,
                           ExpansionBudget* budget, DefinitionTexts* out);

}  // namespace vrn
