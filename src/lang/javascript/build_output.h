// The source files that a path naming build output may stand for: packages
// declare dist/index.js while the project holds src/index.ts.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace vrn {

namespace fs = std::filesystem;

// For P = `dir` joined with `declared` (a path a manifest declares), in
// lexical normal form: P, then, when one of the components that `declared`
// contributes is a build directory ("lib", "out", "esm", "cjs", "dist",
// "build", "output", ".output"; the first counts), P without it (Q), Q's
// parent joined with "src" and Q's file name, and P with "src" in place of
// the build directory when that is not the same path (D/dist/a/x.js gives
// D/src/a/x.js). Each of these is followed by its 16 source forms: for every
// extension of ts, tsx, mts, cts, js, jsx, mjs, cjs in turn, "{stem}.{ext}"
// and "{stem}/index.{ext}" beside it, the stem being the file name without
// ".d.ts" or without its last extension. 17, 34, 51 or 68 paths.
//
// Directories above `dir` never count as build output: a project checked
// out under /build or ~/lib widens its entries like any other.
std::vector<fs::path> build_output_candidates(const fs::path& dir, std::string_view declared);

}  // namespace vrn
