#include "rustc/rust_sources.h"

#include <gtest/gtest.h>

#include "finder/test_tree.h"

namespace vrn {
namespace {

class RustSources : public ::testing::Test {
 protected:
  RustSources() : env_(home_.root()) {}
  TestTree home_;
  ScopedGitHome env_;  // no global excludes of the user's
  TestTree t_;
};

TEST_F(RustSources, CountsRustFilesAndLines) {
  t_.dir(".git");
  t_.write("src/lib.rs", "a\nb\nc\n");                         // 3
  t_.write("src/main.rs", "fn main() {}");                    // 1: text after the last line feed
  t_.write("src/empty.rs", "");                               // a file of no lines
  t_.write("src/nested/deep/mod.rs", "\n\n");                 // 2
  t_.write("target/debug/build/x.rs", "x\n");                 // cargo's output: never entered
  t_.write("crates/a/target/gen.rs", "x\n");                  // at any depth
  t_.write("node_modules/p/x.rs", "x\n");
  t_.write(".cargo/registry/x.rs", "x\n");                    // hidden
  t_.write("src/.hidden.rs", "x\n");
  t_.write("src/UPPER.RS", "x\n");                            // the extension is "rs" exactly
  t_.write("src/lib.rs.bak", "x\n");
  t_.write("src/latin1.rs", "caf\xE9\n");                     // not UTF-8: counts for nothing
  t_.link("lib.rs", "src/link.rs");                           // links are not followed
  t_.fifo("src/pipe.rs");                                     // not a regular file
  t_.write("src/target", "not a directory\n");
  RustSourceCount c = count_rust_sources({t_.root()}, false);
  EXPECT_EQ(c.files, 4u);
  EXPECT_EQ(c.lines, 6u);
}

TEST_F(RustSources, IgnoreFiles) {
  t_.dir(".git");
  t_.write(".gitignore", "gen/\n");
  t_.write(".ignore", "vendor/\n");
  t_.write("src/lib.rs", "a\n");
  t_.write("gen/out.rs", "a\nb\n");
  t_.write("vendor/v.rs", "a\nb\nc\n");
  RustSourceCount c = count_rust_sources({t_.root()}, false);
  EXPECT_EQ(c.files, 1u);
  EXPECT_EQ(c.lines, 1u);
  // Without .gitignore files; .ignore files still count.
  c = count_rust_sources({t_.root()}, true);
  EXPECT_EQ(c.files, 2u);
  EXPECT_EQ(c.lines, 3u);
}

TEST_F(RustSources, EachRootInTurn) {
  t_.write("a.rs", "1\n");
  t_.write("inner/b.rs", "1\n2\n");
  // A root inside another counts twice; a root named "target" is walked.
  RustSourceCount c = count_rust_sources({t_.root(), t_.path("inner")}, false);
  EXPECT_EQ(c.files, 3u);
  EXPECT_EQ(c.lines, 5u);
  t_.write("target/c.rs", "1\n");
  c = count_rust_sources({t_.path("target"), t_.path("missing")}, false);
  EXPECT_EQ(c.files, 1u);
  EXPECT_EQ(c.lines, 1u);
}

TEST(CountTextLines, LineFeedsAndTheRest) {
  EXPECT_EQ(count_text_lines(""), 0u);
  EXPECT_EQ(count_text_lines("a"), 1u);
  EXPECT_EQ(count_text_lines("a\nb"), 2u);
  EXPECT_EQ(count_text_lines("a\nb\n"), 2u);
  EXPECT_EQ(count_text_lines("\n"), 1u);
}

}  // namespace
}  // namespace vrn
