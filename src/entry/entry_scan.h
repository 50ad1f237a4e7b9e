// Which files are entry points and which are tests, decided before any file
// is analysed; and which frameworks are in force where.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/active_framework.h"
#include "framework/framework_settings.h"
#include "graph/project_dirs.h"
#include "support/path.h"
#include "support/project_file.h"

namespace vrn {

struct GraphFile;
struct WalkEntry;
class GlobSet;
class WorkerPool;

struct EntryScan {
  // (name, detection directory), sorted by name then directory, unique.
  std::vector<std::pair<std::string, fs::path>> frameworks;
  std::vector<ActiveFramework> active;
  // Detection directory -> positions in `active`.
  std::unordered_map<fs::path, std::vector<size_t>, PathHash, PathEq> frameworks_by_dir;
  std::unordered_set<uint32_t> entries;  // file indexes
  std::unordered_set<uint32_t> tests;
};

// Directories whose files are tests wherever they sit.
inline constexpr std::array<std::string_view, 15> DEFAULT_TEST_DIRS = {
    "**/test/**",     "**/tests/**",    "**/__tests__/**", "**/__mocks__/**", "**/spec/**",
    "**/e2e/**",      "**/cypress/**",  "**/playwright/**", "**/fixtures/**", "**/testdata/**",
    "**/example/**",  "**/examples/**", "**/benchmark/**", "**/benchmarks/**", "**/bench/**"};

// Build and CI files whose text may name entry points.
inline constexpr std::array<std::string_view, 8> BUILD_FILE_NAMES = {
    "Makefile", "makefile", "GNUmakefile", "Justfile", "justfile", "Procfile", "Dockerfile", "Containerfile"};
inline constexpr std::array<std::string_view, 10> BUILD_FILE_EXTENSIONS = {"sh",  "bash", "zsh", "fish", "ps1",
                                                                          "bat", "cmd",  "mk",  "yml",  "yaml"};
// Never entered by the build-file walk: output, caches, installed packages.
inline constexpr std::array<std::string_view, 8> SCAN_SKIP_DIRS = {
    ".git", "dist", "venv", "build", ".venv", "target", "__pycache__", "node_modules"};

// Build and CI files larger than this are not read.
inline constexpr uint64_t kBuildFileLimit = 1024 * 1024;

// Build and CI files that the discovery walk found, when it walked by the
// build-file walk's rules (ignore files honoured, links not followed): the
// scan roots it walked, canonical, and the files below them for which
// is_scanned_build_file holds.
struct FoundBuildFiles {
  std::vector<std::string> roots;
  std::vector<std::string> files;
};

// The files handed in are in file-index order; a file's `is_entry` is its
// script mark. Roots are canonical, in order. `project` holds the
// project's directories (project_dirs); build and CI files are those of
// `found` under the roots it walked, and a walk finds them under the other
// roots. With a pool, the work on files and directories runs on it. The
// files read to learn entries and frameworks (manifests, framework config
// files, build and CI files, the ignore files of its own walks) that are
// there but cannot be read are noted in `problems` when given.
EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                       const std::vector<std::string>& entry_patterns, const FrameworkSettings& frameworks,
                       const ProjectDirs& project, const FoundBuildFiles* found, WorkerPool* pool,
                       ProjectFileProblems* problems = nullptr);
// The same on this thread, finding the directories and build files itself.
EntryScan scan_entries(const std::vector<GraphFile>& files, const std::vector<fs::path>& roots,
                       const std::vector<std::string>& entry_patterns, const FrameworkSettings& frameworks);

// Adds a pattern as written and, unless it starts with "**/", also under
// any directory ("**/" + pattern). A leading "/" or "./" anchors the
// pattern at the scan root instead: it is stripped and nothing is added.
// Patterns that do not compile are left out.
void add_scan_glob(GlobSet* set, std::string_view pattern);

// True for a directory (not a link) that the build-file walk never enters.
bool skip_scan_dir(const WalkEntry& entry);

// True when the file name marks a build or CI file.
bool is_build_file_name(std::string_view name);

// True for a build or CI file that the build-file walk reads: `below`, its
// path below the scan root, has a build-file name and no directory the
// walk skips.
bool is_scanned_build_file(std::string_view below);

// The path-like tokens of a build file's text that end in an analysed
// extension, each without its leading "./".
std::vector<std::string_view> build_file_tokens(std::string_view text);

}  // namespace vrn
