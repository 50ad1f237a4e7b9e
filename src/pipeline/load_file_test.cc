#include "pipeline/load_file.h"

#include <gtest/gtest.h>

#include "finder/test_tree.h"

namespace vrn {
namespace {

TEST(LoadFile, CountLines) {
  struct Case {
    std::string_view text;
    uint32_t lines;
  } cases[] = {{"", 0}, {"\n", 1}, {"a", 1}, {"a\nb", 2}, {"a\nb\n", 2}, {"a\n\n", 2}, {"\r\n\r\n", 2}};
  for (const Case& c : cases) EXPECT_EQ(count_lines(c.text), c.lines) << c.text;
}

TEST(LoadFile, Loads) {
  TestTree tree;
  fs::path root = tree.path("root");
  tree.write("root/src/index.js", "#!/usr/bin/env node\nrun()\n");
  std::string p = tree.path("root/src/index.js");
  LoadedFile f = *load_file({p, "javascript", p}, {root});
  EXPECT_EQ(f.rel_path, "src/index.js");
  EXPECT_EQ(f.format, "javascript");
  EXPECT_EQ(f.text, "#!/usr/bin/env node\nrun()\n");
  EXPECT_EQ(f.lines, 2u);
  EXPECT_TRUE(f.is_script);
  EXPECT_TRUE(f.file_flags.package_index);
  EXPECT_EQ(f.language, language_for_format("javascript"));
}

// Bytes that are not UTF-8 keep the file in the run, without text, lines
// or script mark; its flags still come from its name.
TEST(LoadFile, NotUtf8) {
  TestTree tree;
  std::string p = tree.write("index.js", "#!/usr/bin/env node\n// caf\xE9\n");
  LoadedFile f = *load_file({p, "javascript", p}, {tree.root()});
  EXPECT_FALSE(f.text.has_value());
  EXPECT_EQ(f.lines, 0u);
  EXPECT_FALSE(f.is_script);
  EXPECT_TRUE(f.file_flags.package_index);
}

TEST(LoadFile, Dropped) {
  TestTree tree;
  std::string gone = tree.path("gone.js");  // deleted after discovery
  EXPECT_FALSE(load_file({gone, "javascript", gone}, {tree.root()}).has_value());
  std::string cob = tree.write("a.cob", "x");  // a format only --formats-exts defines
  EXPECT_FALSE(load_file({cob, "cobol", cob}, {tree.root()}).has_value());
  std::string fifo = tree.fifo("pipe.js");  // never blocks
  EXPECT_FALSE(load_file({fifo, "javascript", fifo}, {tree.root()}).has_value());
}

TEST(LoadFile, RelativePaths) {
  TestTree tree;
  std::string p = tree.write("a/b/x.py", "");
  struct Case {
    std::vector<fs::path> roots;
    std::string expected;
  } cases[] = {
      {{tree.path("a/b")}, "x.py"},                   // a file root's directory
      {{tree.path("other"), tree.path("a")}, "b/x.py"},  // the first root that holds it
      {{tree.path("a/b/x")}, p},             // under no root: the whole path
  };
  for (const Case& c : cases) EXPECT_EQ(load_file({p, "python", p}, c.roots)->rel_path, c.expected);
  // The display path names the file; the text comes from the real path.
  std::string real = tree.write("real.py", "a\n");
  LoadedFile f = *load_file({tree.path("a/link.py"), "python", real}, {tree.path("a")});
  EXPECT_EQ(f.rel_path, "link.py");
  EXPECT_EQ(f.real_path, real);
  EXPECT_EQ(f.lines, 1u);
}

}  // namespace
}  // namespace vrn
