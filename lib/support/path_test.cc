/*
 * Tests for the path helpers: equality and hashing of paths component by component, hashes of
 * canonical texts and how they extend, prefix tests and ordering by whole components, lexical
 * normalisation, file names as views, appending extensions, splitting glob patterns and making
 * paths relative to roots. Each test builds a table of cases and checks every row, reporting the
 * failing inputs with the failure.
 */
#include "support/path.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

// The cases show which spellings count as noise: a doubled "/", a "/./", a trailing "/" and a
// trailing "/." are ignored. Letter case, a leading "/" or "./", and ".." are significant, so
// "a/.." is not resolved to "a".
TEST(PathEquals, ComponentWise) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"a/b", "a/b", true},       {"a/b", "a//b", true},   {"a/b", "a/./b", true},  {"a/b/", "a/b", true},
      {"/a/b", "/a/b/", true},    {"A/b", "a/b", false},   {"a/b", "a/c", false},   {"/a", "a", false},
      {"./a", "a", false},        {"a/..", "a", false},    {"", "", true},          {"a/b/.", "a/b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_equals(std::string_view(c.a), std::string_view(c.b)), c.equal) << c.a << " vs " << c.b;
    if (c.equal) {
      // Only equal pairs are checked, because the hash must agree with the equality; unequal paths
      // may still share a hash.
      EXPECT_EQ(path_hash(c.a), path_hash(c.b)) << c.a << " vs " << c.b;
    }
  }
}

TEST(CanonicalPathHash, AgreesWithTheComponentHash) {
  // Canonical texts hash in one pass; their noisy spellings ("//", "/./",
  // a trailing "/") go through the components and must land on the same
  // value. Other texts have no canonical hash.
  struct Case {
    const char* canonical;
    const char* noisy;
  } cases[] = {
      {"/p/src/a.ts", "/p//src/./a.ts/"}, {"a/b", "a/./b"},   {"/", "//"},
      {"/a/../b", "/a/.././b"},           {"../x", ".././x"}, {"a/..b/c..", "a//..b/c../"},
  };
  for (const Case& c : cases) {
    // Each canonical text must yield a value, and that value must equal path_hash of its noisy
    // spelling, e.g. "/p/src/a.ts" and "/p//src/./a.ts/".
    std::optional<size_t> h = canonical_path_hash(c.canonical);
    ASSERT_TRUE(h.has_value()) << c.canonical;
    EXPECT_EQ(*h, path_hash(c.noisy)) << c.canonical;
    // Noisy spellings give no value, so a caller must then fall back to path_hash.
    EXPECT_FALSE(canonical_path_hash(c.noisy).has_value()) << c.noisy;
  }
  // A leading "./", a trailing "/", a doubled "/" anywhere, an inner or final "/." all make a text
  // non-canonical.
  for (const char* other : {"./a", "a/", "a//b", "/a/./b", "/a/.", "//a"}) {
    EXPECT_FALSE(canonical_path_hash(other).has_value()) << other;
  }
  // Extending a canonical hash gives the hash of the longer text.
  size_t base = *canonical_path_hash("/p/src/m1");
  // path_hash_extend appends text to the last component: "/p/src/m1" plus "." plus "d.ts" hashes
  // as "/p/src/m1.d.ts". path_hash_push starts a new component, so "m1" then "index." then "tsx"
  // hashes as "m1/index.tsx".
  EXPECT_EQ(path_hash_extend(path_hash_extend(base, "."), "d.ts"), path_hash("/p/src/m1.d.ts"));
  EXPECT_EQ(path_hash_extend(path_hash_push(base, "index."), "tsx"), path_hash("/p/src/m1/index.tsx"));
  // Pushing onto the root adds no second separator: "/" plus "index.ts" hashes as "/index.ts".
  EXPECT_EQ(path_hash_push(*canonical_path_hash("/"), "index.ts"), path_hash("/index.ts"));
}

// "/p/srcx/a.ts" does not start with "/p/src" even though its text does. A trailing "/" on the
// prefix is ignored, a path starts with itself, and a shorter path never starts with a longer one.
TEST(PathStartsWith, WholeComponentsOnly) {
  EXPECT_TRUE(path_starts_with(std::string_view("/p/src/a.ts"), std::string_view("/p/src")));
  EXPECT_TRUE(path_starts_with(std::string_view("/p/src/a.ts"), std::string_view("/p/src/")));
  EXPECT_TRUE(path_starts_with(std::string_view("/p/src"), std::string_view("/p/src")));
  EXPECT_FALSE(path_starts_with(std::string_view("/p/srcx/a.ts"), std::string_view("/p/src")));
  EXPECT_FALSE(path_starts_with(std::string_view("/p"), std::string_view("/p/src")));
}

TEST(PathCompare, LeadingPartSortsFirst) {
  EXPECT_LT(path_compare(std::string_view("/a"), std::string_view("/a/b")), 0);
  // Text order would put "/a-b" first, since '-' is below '/', but the component "a" sorts before
  // "a-b".
  EXPECT_LT(path_compare(std::string_view("/a/b"), std::string_view("/a-b")), 0);  // by component, not by text
  EXPECT_EQ(path_compare(std::string_view("a/./b"), std::string_view("a/b/")), 0);
  // The first components decide: "b" > "a", whatever the depth of either path.
  EXPECT_GT(path_compare(std::string_view("b"), std::string_view("a/z")), 0);
}

// The comparison starts after the heads two paths share; every pair of
// these must order as a walk of their components from the start does.
TEST(PathCompare, AgreesWithAWalkFromTheStart) {
  // Reference order: the path that runs out of components first sorts first, components of
  // different kinds order by their ComponentKind values, and names compare by bytes.
  auto by_walk = [](std::string_view a, std::string_view b) {
    PathComponents ia(a), ib(b);
    PathComponent ca, cb;
    while (true) {
      const bool ha = ia.next(&ca), hb = ib.next(&cb);
      if (!ha || !hb) return ha == hb ? 0 : (ha ? 1 : -1);
      if (ca.kind != cb.kind) return ca.kind < cb.kind ? -1 : 1;
      // Components other than names are equal once their kinds match, so their text is never
      // compared.
      if (ca.kind != ComponentKind::Name) continue;
      if (const int c = ca.text.compare(cb.text); c != 0) return c < 0 ? -1 : 1;
    }
  };
  // Forty paths, so 1600 ordered pairs, mixing noisy spellings, ".", ".." and names that share
  // heads or differ only after a shared prefix.
  const char* paths[] = {"",        "/",       "//",        ".",      "./",       "..",        "a",       "a/",
                         "a/b",     "a//b",    "a/./b",     "a/../b", "a-b",      "a/b-c",     "a/b/c",   "./a",
                         ".//a",    "/a",      "//a",       "/a/b",   "/a//b",    "/a/b/",     "/a/ab",   "/a/a/b",
                         "/a/./b",  "/a/.",    "/a/..",     "/a/.b",  "/./a",     "/../a",     "/x/y/z",  "/x/y/z.ts",
                         "/x/y/z/", "/x/y/za", "/x/y-z/a",  "x/..",   "../x",     "a/.../b",   "ab",      "a.b/c"};
  for (const char* a : paths) {
    for (const char* b : paths) {
      EXPECT_EQ(path_compare(std::string_view(a), std::string_view(b)), by_walk(a, b))
          << '"' << a << "\" \"" << b << '"';
    }
  }
}

// ".." is resolved against a preceding name, so "a/../../x" gives "../x". Leading ".." are kept,
// "/.." stays as it is, and "." normalises to the empty text.
TEST(NormalizePath, Lexical) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"./src/../lib/./x", "lib/x"}, {"../../x", "../../x"}, {"a/../../x", "../x"}, {"", ""},
      {".", ""},                     {"..", ".."},           {"/..", "/.."},      {"/a/b/../c", "/a/c"},
      {"a//b/", "a/b"},              {"/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_path(c.in).native(), c.out) << c.in;
}

// The name is the text after the last "/", empty when the path ends in "/" or is empty; a leading
// dot stays part of the name.
TEST(PathFileName, ViewIntoThePath) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a/b.ts", "b.ts"}, {"/x", "x"}, {"b", "b"}, {"a/", ""}, {"/", ""}, {"", ""}, {"a/.env", ".env"}};
  for (auto [path, name] : cases) EXPECT_EQ(path_file_name(path), name) << path;
  std::string owned = "dir/file.yaml";
  // The pointer check shows that the result points into `owned`, so it must not outlive it.
  EXPECT_EQ(path_file_name(owned).data(), owned.data() + 4);  // no copy
}

// ".ts" is added after any existing extension. After "..", "/" or an empty path it becomes a
// component of its own: "a/../.ts", "/.ts", ".ts".
TEST(AppendExtension, KeepsExistingExtension) {
  EXPECT_EQ(append_extension("a/foo.js", "ts").native(), "a/foo.js.ts");
  EXPECT_EQ(append_extension("a/foo", "d.ts").native(), "a/foo.d.ts");
  EXPECT_EQ(append_extension("a/..", "ts").native(), "a/../.ts");
  EXPECT_EQ(append_extension("", "ts").native(), ".ts");
  EXPECT_EQ(append_extension("/", "ts").native(), "/.ts");
}

// The pattern is split at the "/" before the first component holding '*' or '{'. With no wildcard,
// the last component is split off, so "./x.ts" gives ".". A wildcard in the first component gives
// no value.
TEST(GlobBase, SplitsBeforeFirstWildcard) {
  auto base = [](const char* p) { return glob_base(p); };
  EXPECT_EQ(base("./dir/*.ts"), std::make_pair(std::string("./dir"), std::string("*.ts")));
  EXPECT_EQ(base("./a/**/x.ts"), std::make_pair(std::string("./a"), std::string("**/x.ts")));
  EXPECT_EQ(base("./x.ts"), std::make_pair(std::string("."), std::string("x.ts")));
  EXPECT_EQ(base("./a/{b,c}/d.ts"), std::make_pair(std::string("./a"), std::string("{b,c}/d.ts")));
  EXPECT_FALSE(base("*.ts").has_value());
}

// Roots are tried in list order, so "/p/src" wins over "/p" for "/p/src/a/b.ts". A path equal to a
// root gives "", and a path under no root is returned unchanged.
TEST(RelativePath, FirstContainingRoot) {
  std::vector<fs::path> roots = {"/p/src", "/p"};
  EXPECT_EQ(relative_path(fs::path("/p/src/a/b.ts"), roots), "a/b.ts");
  EXPECT_EQ(relative_path(fs::path("/p/lib/c.ts"), roots), "lib/c.ts");
  EXPECT_EQ(relative_path(fs::path("/p"), roots), "");
  EXPECT_EQ(relative_path(fs::path("/q/x.ts"), roots), "/q/x.ts");
  // A backslash is a character of a name, below a root or not.
  EXPECT_EQ(relative_path(fs::path("/p/src/a\\b.ts"), roots), "a\\b.ts");
  // The "./" noise is dropped before matching, and the path falls under "/p", not "/p/src".
  EXPECT_EQ(relative_path(fs::path("/p/./a\\b/c.ts"), roots), "a\\b/c.ts");
  EXPECT_EQ(relative_path(fs::path("/q/a\\b.ts"), roots), "/q/a\\b.ts");
}

}  // namespace
}  // namespace vrn
