// The entry points a pyproject.toml declares: the modules of its console
// and GUI scripts, entry-point groups and Poetry scripts and plugins.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace vrn {

namespace fs = std::filesystem;

// The candidate files of a dotted module under `dir`: dir/a/b.py,
// dir/a/b/__init__.py, dir/src/a/b.py, dir/src/a/b/__init__.py. Nothing
// when the module has no non-empty part.
std::vector<fs::path> module_entry_candidates(const fs::path& dir, std::string_view module);

// The candidates of every module named by an entry of the script and
// entry-point tables of a pyproject.toml text, in the order of the entries.
// The text is scanned line by line, not parsed: what does not look like an
// entry line is skipped.
std::vector<fs::path> pyproject_entries(const fs::path& dir, std::string_view text);

}  // namespace vrn
