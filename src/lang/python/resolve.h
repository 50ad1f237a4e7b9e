// Resolution of Python module names ("pkg.mod", ".sibling", "..") to project
// files, and the package source roots of a run.
//
// Lookups go through the ProjectIndex; the one exception is the climb to an
// importer's package base, which asks the disk whether "__init__.py" files
// exist (a package marker may be ignored or excluded from the run and still
// make its directory a package).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "graph/project_index.h"

namespace vrn {

// The first candidate file of the module `components` under `base` that the
// index knows: base/c1/.../ck.py, base/c1/.../ck/__init__.py, then
// base/c1/.../ck.pyi. With no components the first candidate is the base's
// own path followed by ".py".
std::optional<uint32_t> module_file(const ProjectIndex& index, std::string_view base,
                                    std::span<const std::string_view> components);

// The file a specifier names for the importer at `importer` (a real path):
// relative specifiers from the importer's directory upward, absolute ones
// under the importer's package base, then each scan root, then each source
// root.
std::optional<uint32_t> resolve_module(std::string_view specifier, std::string_view importer,
                                       const ProjectIndex& index);

// The directories above the topmost packages: for every directory holding
// "__init__.py" or "__init__.pyi", the parent of the highest directory of
// its unbroken chain of such directories. Unordered, possibly repeated.
std::vector<fs::path> python_source_roots(std::span<const std::string_view> files);

}  // namespace vrn
