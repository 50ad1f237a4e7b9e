#include "pipeline/load_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "finder/test_tree.h"
#include "support/path.h"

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
  const Language& js = *language_for_format("javascript");
  GraphFile f = list_file({p, "javascript", {}}, js, {root});  // read from its display path
  EXPECT_EQ(f.rel_path, "src/index.js");
  EXPECT_EQ(f.real_path, p);
  EXPECT_EQ(f.format, "javascript");
  EXPECT_TRUE(f.file_flags.package_index);
  EXPECT_EQ(f.language, "js");
  LoadedText t;
  ASSERT_TRUE(load_text(f.real_path, js, &t));
  EXPECT_EQ(t.bytes, "#!/usr/bin/env node\nrun()\n");
  EXPECT_TRUE(t.is_text);
  EXPECT_EQ(t.lines, 2u);
  EXPECT_TRUE(t.is_script);
  // The same buffer for the next file: nothing of the first stays.
  std::string q = tree.write("root/b.js", "x\n");
  ASSERT_TRUE(load_text(q, js, &t));
  EXPECT_EQ(t.bytes, "x\n");
  EXPECT_EQ(t.lines, 1u);
  EXPECT_FALSE(t.is_script);
}

// Bytes that are not UTF-8 keep the file in the run, without text, lines
// or script mark; its flags still come from its name.
TEST(LoadFile, NotUtf8) {
  TestTree tree;
  std::string p = tree.write("index.js", "#!/usr/bin/env node\n// caf\xE9\n");
  const Language& js = *language_for_format("javascript");
  GraphFile f = list_file({p, "javascript", p}, js, {tree.root()});
  EXPECT_TRUE(f.file_flags.package_index);
  LoadedText t;
  ASSERT_TRUE(load_text(f.real_path, js, &t));
  EXPECT_FALSE(t.is_text);
  EXPECT_EQ(t.lines, 0u);
  EXPECT_FALSE(t.is_script);
}

TEST(LoadFile, Dropped) {
  TestTree tree;
  std::string cob = tree.write("a.cob", "x");  // a format only --formats-exts defines
  EXPECT_EQ(language_for_format("cobol"), nullptr);
  const Language& js = *language_for_format("javascript");
  LoadedText t;
  std::string ok = tree.write("ok.js", "#!/usr/bin/env node\n");
  ASSERT_TRUE(load_text(ok, js, &t));
  std::string gone = tree.path("gone.js");  // deleted after discovery
  EXPECT_FALSE(load_text(gone, js, &t));
  EXPECT_FALSE(t.is_script);  // nothing of the file read before
  std::string fifo = tree.fifo("pipe.js");  // never blocks
  EXPECT_FALSE(load_text(fifo, js, &t));
  std::string dir = tree.dir("dir.js");  // a directory now
  EXPECT_FALSE(load_text(dir, js, &t));
}

// A file that is there but cannot be read stays, without text, with the
// reason; nothing of the file read before it is left.
TEST(LoadFile, UnreadableStays) {
  TestTree tree;
  const Language& js = *language_for_format("javascript");
  std::string ok = tree.write("ok.js", "#!/usr/bin/env node\n");
  std::string closed = tree.write("closed.js", "x\n");
  fs::permissions(closed, fs::perms::none);
  ScopedUnprivileged unprivileged(tree);
  ASSERT_TRUE(unprivileged.ok());
  LoadedText t;
  ASSERT_TRUE(load_text(ok, js, &t));
  ASSERT_TRUE(load_text(closed, js, &t));
  EXPECT_EQ(t.read_error, EACCES);
  EXPECT_FALSE(t.is_text);
  EXPECT_EQ(t.lines, 0u);
  EXPECT_FALSE(t.is_script);
  EXPECT_TRUE(t.bytes.empty());
  ASSERT_TRUE(load_text(ok, js, &t));
  EXPECT_EQ(t.read_error, 0);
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
  const Language& python = *language_for_format("python");
  for (const Case& c : cases) EXPECT_EQ(list_file({p, "python", p}, python, c.roots).rel_path, c.expected);
  // Paths that are not the root's text, "/" and plain names take the
  // components' way: the same text as relative_path gives.
  struct Odd {
    std::string path;
    std::string root;
  } odd[] = {
      {"/r/a/b.py", "/r"},       {"/r/a/b.py", "/r/"},       {"/r//a/b.py", "/r"},     {"/r/./a/b.py", "/r"},
      {"/r/a/../b.py", "/r"},    {"/r/a//b.py", "/r"},       {"/r/a/./b.py", "/r"},    {"/r/a/b.py/", "/r"},
      {"/r/a\\b.py", "/r"},      {"/r/caf\xE9/b.py", "/r"}, {"/a/b.py", "/"},          {"//a/b.py", "/"},
      {"/rr/b.py", "/r"},        {"/r", "/r"},               {"/r/", "/r"},             {"/r/./b.py", "/r/."},
      {"r/b.py", "r"},           {"./r/b.py", "./r"},        {"/r/.x/b.py", "/r"},      {"/r/..x/b.py", "/r"},
  };
  for (const Odd& c : odd) {
    const std::vector<fs::path> roots{c.root, "/"};
    EXPECT_EQ(list_file({c.path, "python", c.path}, python, roots).rel_path, relative_path(fs::path(c.path), roots))
        << c.path << " below " << c.root;
  }
  // A backslash is a character of a name, whichever way the path is cut.
  for (const Odd& c : {Odd{"/r/a\\b.py", "/r"}, Odd{"/r/a\\b.py", "/r/"}, Odd{"/r/./a\\b.py", "/r"}}) {
    EXPECT_EQ(list_file({c.path, "python", c.path}, python, {c.root}).rel_path, "a\\b.py") << c.path;
  }
  // The display path names the file; the text comes from the real path.
  std::string real = tree.write("real.py", "a\n");
  GraphFile f = list_file({tree.path("a/link.py"), "python", real}, python, {tree.path("a")});
  EXPECT_EQ(f.rel_path, "link.py");
  EXPECT_EQ(f.real_path, real);
  LoadedText t;
  ASSERT_TRUE(load_text(f.real_path, python, &t));
  EXPECT_EQ(t.lines, 1u);
}

}  // namespace
}  // namespace vrn
