// The Rust sources under the scan roots, counted for the run's statistics.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "finder/walker.h"

namespace vrn {

namespace fs = std::filesystem;

struct RustSourceCount {
  uint32_t files = 0;
  uint32_t lines = 0;
};

// The walk's entry test: false for a directory named exactly ".git",
// "target" (cargo's build output) or "node_modules", which the count never
// enters; true for every other entry.
bool skip_rust_walk_dir(const WalkItem& entry);

// The ".rs" files under each root in turn (a file under two nested roots
// counts twice) and their lines. Hidden entries are skipped, links are not
// followed, ignore files are honoured (".gitignore" files not with
// `no_gitignore`); only regular files that read as UTF-8 count. The run's
// --ignore, --format, --max-size and --follow-symlinks do not apply.
RustSourceCount count_rust_sources(const std::vector<fs::path>& roots, bool no_gitignore);

// Lines of a text: its line feeds, plus one when text follows the last.
uint32_t count_text_lines(std::string_view text);

}  // namespace vrn
