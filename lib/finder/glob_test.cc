/*
 * Tests Glob compilation and matching under each option combination, and checks that a GlobSet
 * answers as its member globs do. Most tests pass a table of pattern, path and expected result
 * through check(), which compiles each pattern and stops on a compile error before it compares the
 * match. Separate tests cover compile errors, escape_glob, linear time on star-heavy patterns, and
 * a randomised comparison of sets against single globs with a fixed seed, so every run sees the
 * same cases.
 */
#include "finder/glob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrn {
namespace {

// One table row: a pattern, a candidate path, and whether the pattern must match that path.
struct Case {
  const char* pattern;
  const char* path;
  bool match;
};

void check(const GlobOptions& options, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    std::string err;
    auto glob = Glob::compile(c.pattern, options, &err);
    // ASSERT_TRUE returns from check() at the first pattern that fails to compile and prints its
    // error, so the later rows of that table do not run.
    ASSERT_TRUE(glob.has_value()) << c.pattern << ": " << err;
    EXPECT_EQ(glob->matches(c.path), c.match) << "pattern " << c.pattern << " path " << c.path;
  }
}

// Discovery, entry and test globs: "*" and "?" cross "/".
TEST(Glob, StarCrossesSeparators) {
  check({}, {
      {"*.js", "a.js", true},              {"*.js", "src/a/b.js", true},      {"*.js", "a.ts", false},
      {"src/*.js", "src/x/a.js", true},    {"src/*.js", "lib/src/a.js", false},
      {"?", "/", true},                    {"a?b", "a/b", true},
      {"**/*.js", "a.js", true},           {"**/*.js", "x/y/a.js", true},     {"**/*.js", "a.jsx", false},
      {"**/dist/**", "dist/a.js", true},   {"**/dist/**", "x/dist/a/b", true},
      {"**/dist/**", "xdist/a", false},    {"**/dist/**", "dist", false},
      {"dist", "dist", true},              {"dist", "x/dist", false},        {"**/dist", "x/dist", true},
      {"a/**/b", "a/b", true},             {"a/**/b", "a/x/y/b", true},      {"a/**/b", "ab", false},
      {"a/**/b", "a/xb", false},
      {"a/**", "a/x/y", true},             {"a/**", "a", false},
      {"**", "", true},                    {"**", "a/b/c", true},
      {"*a*", "x/yaz", true},              {"a*b*c", "a/b/c", true},         {"a*b*c", "acb", false},
      {"", "", true},                      {"", "a", false},
      {"./src/*.ts", "./src/a.ts", true},
  });
}

// Framework globs: "*", "?" and classes stay inside a segment.
TEST(Glob, StarInsideSegment) {
  // With literal_separator on, "*", "?" and classes stay inside one segment, so "[/]" and "[!a]"
  // cannot match "/", while a whole-segment "**" still spans directories.
  GlobOptions o;
  o.literal_separator = true;
  check(o, {
      {"*.js", "a.js", true},             {"*.js", "src/a.js", false},
      {"src/*.js", "src/a.js", true},     {"src/*.js", "src/x/a.js", false},
      {"**/*.js", "x/y/a.js", true},      {"**/*.js", "a.js", true},
      {"a/**/b", "a/b", true},            {"a/**/b", "a/x/y/b", true},      {"a/**/b", "a/xb", false},
      {"a**b", "axxb", true},             {"a**b", "ax/b", false},          // "**" inside a segment is "*"
      {"?", "/", false},                  {"a?b", "axb", true},
      {"[/]", "/", false},                {"[!a]", "/", false},             {"[!a]", "b", true},
      {"pages/**/*.vue", "pages/index.vue", true},
      {"pages/**/*.vue", "pages/a/b/c.vue", true},
      {"pages/**/*.vue", "pagesx/a.vue", false},
      {"**/", "a/", true},
  });
}

TEST(Glob, AlternativesAndClasses) {
  // Default options drop empty alternatives, so "{,a}x" matches only "ax" and "{}x" matches
  // nothing; a comma or "}" outside a group is plain text.
  check({}, {
      {"{a,b/c}.js", "a.js", true},        {"{a,b/c}.js", "b/c.js", true},   {"{a,b/c}.js", "c.js", false},
      {"src/{a,b}/**", "src/b/x/y", true}, {"{**/x,y}", "p/q/x", true},      {"{**/x,y}", "y", true},
      {"{a,{b,c}}d", "cd", true},          {"{a,{b,c}}d", "ad", true},       {"{a,{b,c}}d", "d", false},
      {"{,a}x", "ax", true},               {"{,a}x", "x", false},            // empty alternative dropped
      {"{}x", "x", false},                 {"a,b", "a,b", true},             {"a}b", "a}b", true},
      {"[a-c]x", "bx", true},              {"[a-c]x", "dx", false},          {"[!a-c]x", "dx", true},
      {"[^a]", "a", false},                {"[]]", "]", true},               {"[a-]", "-", true},
      {"[]a]x", "ax", true},               {"[é-ë]", "ê", true},             {"?.js", "é.js", true},
      {"a\\b", "a/b", true},               {"\\**\\*.js", "/x/y/a.js", true},
      {"A.js", "a.js", false},             {"*.JS", "a.js", false},
  });
  // With empty_alternates on, "{,a}" also accepts the empty text, so "src/{,lib/}index.ts" matches
  // with and without "lib/".
  GlobOptions empty;
  empty.empty_alternates = true;
  empty.literal_separator = true;
  check(empty, {
      {"{,a}x", "x", true},
      {"{,a}x", "ax", true},
      {"vite.config.{js,ts,mjs,}", "vite.config.", true},
      {"src/{,lib/}index.ts", "src/index.ts", true},
      {"src/{,lib/}index.ts", "src/lib/index.ts", true},
  });
}

// A backslash reads as "/", and also as itself: a name that holds one is
// printed with it and must match when given back.
TEST(Glob, BackslashMatchesEitherSeparator) {
  // Runs the same table with and without literal_separator; only "[\\]" against "/" differs, and
  // it matches only when the separator is not literal (the expected value is !sep).
  for (bool sep : {false, true}) {
    GlobOptions o;
    o.literal_separator = sep;
    check(o, {
        {"src/a\\b.js", "src/a\\b.js", true}, {"src/a\\b.js", "src/a/b.js", true},
        {"src/a\\b.js", "src/ab.js", false},   {"src/a\\b.js", "src/a\\\\b.js", false},
        {"src\\a\\b.js", "src\\a/b.js", true}, {"**/a\\b.js", "x/a\\b.js", true},
        {"src/*\\b.js", "src/a\\b.js", true}, {"{x,a\\b}.js", "a\\b.js", true},
        {"[\\]", "\\", true},                {"[\\]", "/", !sep},   {"[!\\]", "\\", false},
        {"a\\**", "a/x/y", true},               {"a\\**", "a\\x", true},
    });
    // A literal pattern like this one is filed in the set's hash tables instead of being run as an
    // automaton, so the set must also accept both spellings of the separator.
    GlobSet set;
    set.add(*Glob::compile("src/a\\b.js", o, nullptr));
    EXPECT_TRUE(set.matches("src/a\\b.js"));
    EXPECT_TRUE(set.matches("src/a/b.js"));
    EXPECT_FALSE(set.matches("src/a.js"));
  }
}

// In ignore-file mode a backslash escapes the next character, so "\\*" matches only a literal "*"
// and "a\\\\b" matches one backslash between a and b.
TEST(Glob, BackslashEscapesInIgnoreMode) {
  GlobOptions o;
  o.literal_separator = true;
  o.backslash_escape = true;
  check(o, {
      {"\\*", "*", true},     {"\\*", "a", false},    {"\\#a", "#a", true},
      {"a\\ ", "a ", true},   {"[\\]]", "]", true},   {"a\\\\b", "a\\b", true},
  });
}

// Each case must fail and also leave a non-empty message: an unclosed "[", an unclosed "{", a
// reversed range, a trailing escape with nothing after it, and braces nested too deep.
TEST(Glob, CompileErrors) {
  GlobOptions escape;
  escape.backslash_escape = true;
  struct Bad {
    const char* pattern;
    GlobOptions options;
  } cases[] = {
      {"[abc", {}}, {"a{b,c", {}}, {"[z-a]", {}}, {"a\\", escape}, {"{{{{{{{{{{{{{{{{{a}}}}}}}}}}}}}}}}}", {}},
  };
  for (const Bad& c : cases) {
    std::string err;
    EXPECT_FALSE(Glob::compile(c.pattern, c.options, &err).has_value()) << c.pattern;
    EXPECT_FALSE(err.empty()) << c.pattern;
  }
  // A 20000-character pattern is rejected as too long, and a null err pointer is accepted.
  EXPECT_FALSE(Glob::compile(std::string(20000, 'a'), {}, nullptr).has_value());
}

// Many stars against a long path that almost matches: a backtracking
// matcher never finishes this; the automaton is linear in the path.
TEST(Glob, ManyStarsStayLinear) {
  // The pattern is "*a" forty times, then "*b". A path of 20000 'a' fails only at the missing
  // final "b", which forces a backtracking matcher through a vast number of splits.
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  pattern += "*b";
  std::string path(20000, 'a');
  for (bool sep : {false, true}) {
    GlobOptions o;
    o.literal_separator = sep;
    auto glob = Glob::compile(pattern, o, nullptr);
    ASSERT_TRUE(glob);
    EXPECT_FALSE(glob->matches(path));
    EXPECT_TRUE(glob->matches(path + "b"));
  }
  // Six groups of alternatives, each opening with a star, then "c". This checks that nested
  // alternatives do not bring backtracking back when the match fails only at the end.
  auto nested = Glob::compile("{*a,*b}{*a,*b}{*a,*b}{*a,*b}{*a,*b}{*a,*b}c", {}, nullptr);
  ASSERT_TRUE(nested);
  EXPECT_FALSE(nested->matches(std::string(20000, 'a')));
}

TEST(Glob, EscapedLiteralMatchesOnlyItself) {
  std::string escaped = escape_glob("a*b?[c]{d}");
  EXPECT_EQ(escaped, "a[*]b[?][[]c[]][{]d[}]");
  for (bool sep : {false, true}) {
    GlobOptions o;
    o.literal_separator = sep;
    auto glob = Glob::compile(escaped + "/*.ts", o, nullptr);
    ASSERT_TRUE(glob);
    EXPECT_TRUE(glob->matches("a*b?[c]{d}/x.ts"));
    EXPECT_FALSE(glob->matches("axbx[c]{d}/x.ts"));
  }
}

TEST(GlobSet, MatchesAny) {
  GlobSet set;
  // An empty set matches nothing.
  EXPECT_FALSE(set.matches("a"));
  set.add(*Glob::compile("*.md", {}, nullptr));
  set.add(*Glob::compile("**/test/**", {}, nullptr));
  EXPECT_TRUE(set.matches("docs/a.md"));
  EXPECT_TRUE(set.matches("src/test/a.js"));
  EXPECT_FALSE(set.matches("src/a.js"));
  EXPECT_EQ(set.size(), 2u);
}

// A set answers as its globs do one by one, whichever way it files them:
// random patterns (alternatives, stars, classes) against random paths.
TEST(GlobSet, AgreesWithItsGlobs) {
  // The pieces include lone "{", "," and "}", so many random patterns do not compile. Those are
  // skipped, and generation goes on until 1500 patterns compile.
  const char* pieces[] = {"a", "b", ".", "/", "*", "**/", "**", "?", "{", ",", "}", "[ab]", "\\", "ab", ".ts"};
  const char* path_pieces[] = {"a", "b", ".", "/", "ab", ".ts", "ba", "\\"};
  uint32_t seed = 12345;
  // A linear congruential step from a fixed seed; the low eight bits are dropped before the value
  // is reduced modulo n.
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<std::string> paths;
  for (int i = 0; i < 300; ++i) {
    std::string p;
    // A path has zero to seven pieces, so the empty path can be among them.
    for (uint32_t k = next(8); k > 0; --k) p += path_pieces[next(8)];
    paths.push_back(p);
  }
  // Bit 0 of options sets literal_separator and bit 1 sets empty_alternates, which covers all four
  // combinations.
  for (int options = 0; options < 4; ++options) {
    GlobOptions o;
    o.literal_separator = options & 1;
    o.empty_alternates = options & 2;
    std::vector<Glob> globs;
    while (globs.size() < 1500) {
      std::string pattern;
      for (uint32_t k = 1 + next(7); k > 0; --k) pattern += pieces[next(15)];
      if (auto g = Glob::compile(pattern, o, nullptr)) globs.push_back(std::move(*g));
    }
    // Each glob alone in a set must agree with its own matches() on every path, whichever way the
    // set files it.
    for (const Glob& g : globs) {
      GlobSet one;
      one.add(g);
      for (const std::string& p : paths) {
        ASSERT_EQ(one.matches(p), g.matches(p)) << "pattern " << g.pattern() << " path " << p << " options " << options;
      }
    }
    // Consecutive groups of five globs follow: the set must match exactly when any member does,
    // which covers hashed and automaton globs mixed in one set.
    for (size_t start = 0; start + 5 <= globs.size(); start += 5) {
      GlobSet five;
      for (size_t k = start; k < start + 5; ++k) five.add(globs[k]);
      for (const std::string& p : paths) {
        bool any = false;
        for (size_t k = start; k < start + 5; ++k) any = any || globs[k].matches(p);
        ASSERT_EQ(five.matches(p), any) << "patterns from " << globs[start].pattern() << " path " << p;
      }
    }
  }
}

TEST(GlobSet, EntryShapes) {
  // Alternatives over extensions, directory names, anchored names.
  GlobSet set;
  for (const char* p : {"index.{js,ts}", "**/index.{js,ts}", "**/*.d.{ts,mts}", "**/test/**", "**/pages/**/*.{vue,ts}",
                        "src/*.gen.ts", "{,lib/}x.ts"}) {
    set.add(*Glob::compile(p, {}, nullptr));
  }
  for (const char* yes : {"index.ts", "a/b/index.js", "types/a.d.mts", "test/x", "a/test/b.js", "x/pages/a/b.vue",
                          "src/a/b.gen.ts", "lib/x.ts"}) {
    EXPECT_TRUE(set.matches(yes)) << yes;
  }
  for (const char* no : {"index.tsx", "a/xindex.js", "a.d.tsx", "test", "a/tests/b.js", "x/pages.vue", "x.ts"}) {
    EXPECT_FALSE(set.matches(no)) << no;
  }
}

}  // namespace
}  // namespace vrn
