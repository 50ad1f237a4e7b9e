#include "lang/javascript/build_output.h"

#include <gtest/gtest.h>

#include <string>

namespace vrn {
namespace {

std::vector<std::string> texts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.native());
  return out;
}

std::vector<std::string> source_forms(const std::string& dir, const std::string& stem) {
  std::vector<std::string> out;
  for (const char* ext : {"ts", "tsx", "mts", "cts", "js", "jsx", "mjs", "cjs"}) {
    out.push_back(dir + "/" + stem + "." + ext);
    out.push_back(dir + "/" + stem + "/index." + ext);
  }
  return out;
}

TEST(BuildOutputCandidates, DistPathLeadsToItsSources) {
  std::vector<std::string> expected = {"/p/dist/index.js"};
  for (auto& s : source_forms("/p/dist", "index")) expected.push_back(s);
  expected.push_back("/p/index.js");
  for (auto& s : source_forms("/p", "index")) expected.push_back(s);
  expected.push_back("/p/src/index.js");
  for (auto& s : source_forms("/p/src", "index")) expected.push_back(s);
  EXPECT_EQ(texts(build_output_candidates("/p", "dist/index.js")), expected);
}

TEST(BuildOutputCandidates, Shapes) {
  struct Case {
    const char* dir;
    const char* declared;
    size_t count;
    std::vector<std::string> starts;  // the paths that head each group of 17
  } cases[] = {
      {"/p", "src/main.ts", 17, {"/p/src/main.ts"}},
      {"/p", "types/index.d.ts", 17, {"/p/types/index.d.ts"}},
      {"/p", "lib/cli.js", 51, {"/p/lib/cli.js", "/p/cli.js", "/p/src/cli.js"}},
      // Only the first build directory counts.
      {"/p",
       "out/dist/a.js",
       85,
       {"/p/out/dist/a.js", "/p/dist/a.js", "/p/dist/src/a.js", "/p/src/dist/a.js", "/p/src/a.js"}},
      {"/p",
       ".output/server/x.mjs",
       85,
       {"/p/.output/server/x.mjs", "/p/server/x.mjs", "/p/server/src/x.mjs", "/p/src/server/x.mjs", "/p/src/x.mjs"}},
      // Nested build output also comes from "src" in the build directory's
      // place, then with the folders below it dropped one at a time (a build
      // variant's folder such as dist/dev or build/modern).
      {"/p",
       "dist/devtools/stub.mjs",
       85,
       {"/p/dist/devtools/stub.mjs", "/p/devtools/stub.mjs", "/p/devtools/src/stub.mjs", "/p/src/devtools/stub.mjs",
        "/p/src/stub.mjs"}},
      {"/p",
       "build/modern/esm/index.js",
       102,
       {"/p/build/modern/esm/index.js", "/p/modern/esm/index.js", "/p/modern/esm/src/index.js",
        "/p/src/modern/esm/index.js", "/p/src/esm/index.js", "/p/src/index.js"}},
      // Dropping "src" below dist gives src/a.js, already listed.
      {"/p", "dist/src/a.js", 51, {"/p/dist/src/a.js", "/p/src/a.js", "/p/src/src/a.js"}},
      // Directories above the manifest's are not build output.
      {"/build/lib/pkg",
       "dist/a.js",
       51,
       {"/build/lib/pkg/dist/a.js", "/build/lib/pkg/a.js", "/build/lib/pkg/src/a.js"}},
      {"/build/pkg", "src/a.ts", 17, {"/build/pkg/src/a.ts"}},
      {"/p", "/abs/dist/a.js", 51, {"/abs/dist/a.js", "/abs/a.js", "/abs/src/a.js"}},
      {"/p", "esm", 68, {"/p/esm", "/p", "/src/p", "/p/src"}},
      // "." and ".." are resolved lexically, so the paths meet real paths.
      {"/r/packages/a", "../../scripts/build.js", 17, {"/r/scripts/build.js"}},
      {"/r/packages/a", "./x/../dist/./y.js", 51, {"/r/packages/a/dist/y.js", "/r/packages/a/y.js", "/r/packages/a/src/y.js"}},
      {"/r/packages/a", "../dist/y.js", 51, {"/r/packages/dist/y.js", "/r/packages/y.js", "/r/packages/src/y.js"}},
      {"/p", "bin/tool", 17, {"/p/bin/tool"}},
      // No stem, no source forms.
      {"/p", ".eslintrc", 1, {"/p/.eslintrc"}},
      {"/p", "..", 1, {"/"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = texts(build_output_candidates(c.dir, c.declared));
    ASSERT_EQ(got.size(), c.count) << c.declared;
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(got[i * 17], c.starts[i]) << c.declared;
  }
  std::vector<std::string> dts = texts(build_output_candidates("/p", "types/index.d.ts"));
  EXPECT_EQ(dts[1], "/p/types/index.ts");
  std::vector<std::string> bare = texts(build_output_candidates("/p", "bin/tool"));
  EXPECT_EQ(bare[1], "/p/bin/tool.ts");
  EXPECT_EQ(bare[2], "/p/bin/tool/index.ts");
}

TEST(BuildOutputCandidates, NonUtf8NameGetsNoSourceForms) {
  EXPECT_EQ(build_output_candidates("/p", "src/\xFF.js").size(), 1u);
}

}  // namespace
}  // namespace vrn
