/*
 * Exercises IgnoreRules on a table of small ignore texts and on a 100103-rule set, checking
 * answers and lookup time, then git_config_excludes_file on small config texts and the path
 * lookups against files written into temporary trees. In the Lines table each case builds fresh
 * rules, so cases never see each other's rules.
 */
#include "finder/gitignore.h"

#include <gtest/gtest.h>

#include <chrono>

#include "finder/test_tree.h"

namespace vrn {
namespace {

TEST(IgnoreRules, Lines) {
  constexpr IgnoreMatch N = IgnoreMatch::None;
  constexpr IgnoreMatch I = IgnoreMatch::Ignore;
  constexpr IgnoreMatch W = IgnoreMatch::Whitelist;
  struct Case {
    const char* text;
    const char* path;
    bool is_dir;
    IgnoreMatch expected;
  } cases[] = {
      {"*.log", "a.log", false, I},           {"*.log", "x/y/a.log", false, I},     {"*.log", "a.log.txt", false, N},
      {"*.log\n!keep.log", "keep.log", false, W}, {"!keep.log\n*.log", "keep.log", false, I},  // the last rule wins
      {"build/", "build", true, I},            {"build/", "build", false, N},       {"build/", "x/build", true, I},
      {"/build", "build", false, I},           {"/build", "x/build", false, N},
      {"doc/a.md", "doc/a.md", false, I},      {"doc/a.md", "x/doc/a.md", false, N},
      {"doc/*.md", "doc/x/a.md", false, N},    {"doc/**/*.md", "doc/x/a.md", false, I},
      {"**/cache", "a/b/cache", true, I},      {"cache/**", "cache/a/b", false, I},  {"cache/**", "cache", true, N},
      {"a?c", "abc", false, I},                {"a?c", "a/c", false, N},             {"[ab].js", "b.js", false, I},
      {"\\#x", "#x", false, I},                {"#x", "#x", false, N},               {"\\!x", "!x", false, I},
      {"x\\ ", "x ", false, I},                {"x  ", "x", false, I},               {"\\*", "a", false, N},
      {"\n\n# c\n", "c", false, N},            {"[z", "[z", false, N},               // a broken line is dropped
      {"a\r\n", "a", false, I},
  };
  for (const Case& c : cases) {
    IgnoreRules rules;
    rules.add_text(c.text);
    EXPECT_EQ(rules.match(c.path, c.is_dir), c.expected) << '"' << c.text << "\" vs " << c.path;
  }
}

// Rules are matched as a set: the last rule that matches still decides,
// whether it is tested by a lookup or by an automaton, and a hundred
// thousand rules cost a few lookups per path, not a test each.
TEST(IgnoreRules, ManyRulesAsASet) {
  std::string text;
  // Each of the 25000 rounds adds four rules (a file name, an anchored directory tree, an
  // extension, a directory-only name): 100000, plus 100 class rules and 3 negations, gives the
  // 100103 checked below.
  for (int i = 0; i < 25000; ++i) {
    std::string n = std::to_string(i);
    text += "file" + n + ".log\n/dir" + n + "/**\n*.ext" + n + "\nbuild" + n + "/\n";
  }
  // A class gives no direct string test in glob.cc, so these 100 rules become automata and cover
  // the automaton path of last_match.
  for (int i = 0; i < 100; ++i) text += "a[0-9]x" + std::to_string(i) + "?.js\n";
  // The negations come last, so each overrides the earlier rule that matches the same path.
  text += "!file7.log\n!dir9/keep.js\n!a1x5z.js\n";
  IgnoreRules rules;
  rules.add_text(text);
  EXPECT_EQ(rules.size(), 100103u);

  constexpr IgnoreMatch N = IgnoreMatch::None;
  constexpr IgnoreMatch I = IgnoreMatch::Ignore;
  constexpr IgnoreMatch W = IgnoreMatch::Whitelist;
  // Expected answers follow from rule order: "x/file7.log" hits "file7.log" and then the later
  // "!file7.log"; "a1x5z.js" hits "a[0-9]x5?.js" and then its negation, while "a1x6z.js" hits only
  // its class rule; "src/build3" as a file skips the directory-only rule; "dir25000" is past the
  // last index, 24999.
  const struct {
    const char* path;
    bool is_dir;
    IgnoreMatch expected;
  } cases[] = {
      {"x/file8.log", false, I}, {"x/file7.log", false, W}, {"dir9/a.js", false, I}, {"dir9/keep.js", false, W},
      {"src/m.ext42", false, I}, {"src/build3", true, I},   {"src/build3", false, N}, {"a1x5z.js", false, W},
      {"a1x6z.js", false, I},    {"src/ok.js", false, N},   {"dir25000/a.js", false, N},
  };
  for (const auto& c : cases) EXPECT_EQ(rules.match(c.path, c.is_dir), c.expected) << c.path;

  auto started = std::chrono::steady_clock::now();
  size_t ignored = 0;
  for (int i = 0; i < 20000; ++i) {
    // Paths such as "src/module3/file21.ts" match no rule, so no automaton search stops early on a
    // hit, and ignored staying 0 also rules out false hits.
    std::string path = "src/module" + std::to_string(i) + "/file" + std::to_string(i * 7) + ".ts";
    if (rules.match(path, false) == I) ++ignored;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(ignored, 0u);
  // One by one, this took seconds (2 billion rule tests); as a set it takes
  // milliseconds. The bound leaves room for slow sanitizer builds.
  EXPECT_LT(seconds, 2.0);
}

// Each text is a whole config file: names in any case, a quoted value with a comment after it, a
// backslash-newline continuation, a subsection and another section ignored, the later of two
// [core] settings kept, a key on its header's line, and a key without '=' ignored.
TEST(GitConfig, ExcludesFile) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  } cases[] = {
      {"[core]\n\texcludesFile = ~/.gitignore_global\n", "~/.gitignore_global"},
      {"[Core]\nEXCLUDESFILE=/x/y\n", "/x/y"},
      {"[core]\nexcludesfile = \"/path with/spaces\" # note\n", "/path with/spaces"},
      {"[core]\nexcludesfile = /a\\\n/b\n", "/a/b"},
      {"[core \"sub\"]\nexcludesfile = /no\n", std::nullopt},
      {"[user]\nexcludesfile = /no\n", std::nullopt},
      {"[core]\nexcludesfile = /first\n[core]\nexcludesfile = /second\n", "/second"},
      {"; comment\n[core] excludesfile = /same-line\n", "/same-line"},
      {"[core]\nexcludesfile\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(git_config_excludes_file(c.text), c.expected) << c.text;
}

TEST(GitConfig, GlobalExcludesPath) {
  TestTree home;
  ScopedGitHome env(home.root());
  EXPECT_EQ(git_global_excludes_path(), home.path(".config/git/ignore"));
  ::setenv("XDG_CONFIG_HOME", home.path("xdg").c_str(), 1);
  EXPECT_EQ(git_global_excludes_path(), home.path("xdg/git/ignore"));
  home.write("xdg/git/config", "[core]\nexcludesFile = ~/from-xdg\n");
  // The "~/" in the XDG config expands against HOME, the tree root, not against XDG_CONFIG_HOME.
  EXPECT_EQ(git_global_excludes_path(), home.path("from-xdg"));
  home.write(".gitconfig", "[core]\nexcludesFile = /from-home\n");  // read after the XDG file
  EXPECT_EQ(git_global_excludes_path(), fs::path("/from-home"));
  home.write("other-config", "[core]\nexcludesFile = /from-env\n");
  ::setenv("GIT_CONFIG_GLOBAL", home.path("other-config").c_str(), 1);
  // With GIT_CONFIG_GLOBAL set, neither the XDG config nor .gitconfig is read any more.
  EXPECT_EQ(git_global_excludes_path(), fs::path("/from-env"));
}

TEST(GitConfig, ExcludePathOfLinkedWorkTree) {
  TestTree tree;
  tree.dir("main/.git");
  EXPECT_EQ(git_exclude_path(tree.path("main")), tree.path("main/.git/info/exclude"));
  tree.write("wt/.git", "gitdir: ../main/.git/worktrees/wt\n");
  tree.write("main/.git/worktrees/wt/commondir", "../..\n");
  // The commondir "../.." is relative to main/.git/worktrees/wt, so the returned path holds ".."
  // segments; weakly_canonical normalises it before comparing.
  EXPECT_EQ(fs::weakly_canonical(*git_exclude_path(tree.path("wt"))), tree.path("main/.git/info/exclude"));
  // The directory "none" has no ".git" entry, so stat fails and nothing is returned.
  EXPECT_EQ(git_exclude_path(tree.path("none")), std::nullopt);
}

}  // namespace
}  // namespace vrn
