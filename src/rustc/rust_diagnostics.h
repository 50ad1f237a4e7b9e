// Dead Rust code that the Rust compiler reported, merged into a run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "reporter/finding.h"

namespace vrn {

namespace fs = std::filesystem;

// Findings from `cargo check --message-format=json` output.
std::vector<Finding> read_rust_diagnostics(std::string_view text, const std::vector<fs::path>& roots,
                                           const fs::path& base_dir, bool include_tests);

struct RustSourceCount {
  uint32_t files = 0;
  uint32_t lines = 0;
};

RustSourceCount count_rust_sources(const std::vector<fs::path>& roots, bool no_gitignore);

// Appends the Rust findings, re-sorts, and updates the summary.
void merge_rust_findings(std::vector<Finding>* findings, Summary* summary, std::vector<Finding> rust_findings,
                         uint32_t rust_files, uint32_t rust_lines);

}  // namespace vrn
