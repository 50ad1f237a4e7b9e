/*
 * Tests reading tsconfig "paths" records, first from files held in memory and then from a
 * temporary directory on disk. The in-memory cases pass the start file's text to
 * read_tsconfig_paths and compare the output of describe_aliases, one string per record. The disk
 * fixture goes through JavaScriptLanguage::read_project_config instead, so it also covers which
 * files get opened and which problems get noted.
 */
#include "lang/javascript/tsconfig_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "lang/javascript/alias_description.h"
#include "lang/javascript/javascript_language.h"
#include "lang/javascript/memory_config_files.h"

namespace vrn {
namespace {

using List = std::vector<std::string>;

// A wildcard key keeps its '*' in the description, while each target is cut before its own '*',
// stripped of trailing slashes and joined onto baseUrl, which defaults to "." of /r/app. For
// example "c//" becomes /r/app/lib/c, and "**" becomes key "*". Elements that are not strings are
// skipped, so "n" gives no record.
TEST(TsconfigPaths, OneFile) {
  struct Case {
    const char* text;
    List records;
  } cases[] = {
      {R"({"compilerOptions": {"paths": {"@/*": ["./src/*"], "@utils": ["./src/utils/index.ts"],
                                         "*": ["./src/*", "./types/*"]}}})",
       {"* => /r/app/src /r/app/types", "@/* => /r/app/src", "@utils => /r/app/src/utils/index.ts"}},
      {R"({"compilerOptions": {"baseUrl": "./lib", "paths": {"x/*": ["a/*/b", "c//"], "y": ["../up"]}}})",
       {"x/* => /r/app/lib/a /r/app/lib/c", "y => /r/app/up"}},
      // Comments of both kinds and trailing commas.
      {"{\n // line comment\n \"compilerOptions\": { /* block */ \"paths\": {\n"
       "   \"@/*\": [\"./src/*\",], // \"quoted\" 'text'\n },\n },\n}",
       {"@/* => /r/app/src"}},
      {R"({"compilerOptions": {"paths": {"url": ["./http//x/*"]}}})", {"url => /r/app/http/x/*"}},
      {R"({"compilerOptions": {"paths": {"@x/*": ["./lib"], "n": [1, 2], "o": "./x", "p": [3, "./p"]}}})",
       {"@x/* => /r/app/lib", "p => /r/app/p"}},
      {R"({"compilerOptions": {"paths": {"**": ["./*"]}}})", {"* => /r/app"}},
      {R"({"compilerOptions": {"baseUrl": "src"}})", {}},
      {R"({"compilerOptions": {"paths": {"a": ["./a"]}})", {}},
      {R"(["not", "an", "object"])", {}},
  };
  // The case with an unbalanced brace fails to parse and is reported through files.refused. An
  // object with a baseUrl but no paths and no extends gives nothing.
  MemoryConfigFiles files;
  for (const Case& c : cases)
    EXPECT_EQ(describe_aliases(read_tsconfig_paths("/r/app", "tsconfig.json", c.text, files), "/r/app"), c.records) << c.text;
}

TEST(TsconfigPaths, ExtendsChain) {
  MemoryConfigFiles files;
  files.add("/r/app/tsconfig.base.json", R"({"compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
  files.add("/r/app/base.json", R"({"compilerOptions": {"paths": {"b/*": ["./b/*"]}}})");
  // "./base" has no extension and is read only as base.json, so this file's "wrong" record must
  // never appear.
  files.add("/r/app/base", R"({"compilerOptions": {"paths": {"wrong": ["./x"]}}})");
  files.add("/r/app/base.jsonc", R"({"compilerOptions": {"paths": {"c": ["./c"]}}})");
  files.add("/r/app/tsconfig.app.json", R"({"compilerOptions": {"paths": {"app": ["./app"]}}})");
  // tsconfig.lib exists as written and wins over tsconfig.lib.json. tsconfig.app is absent, so the
  // name with ".json" appended is read instead.
  files.add("/r/app/tsconfig.lib", R"({"compilerOptions": {"paths": {"lib": ["./lib"]}}})");
  files.add("/r/app/tsconfig.lib.json", R"({"compilerOptions": {"paths": {"wrong": ["./x"]}}})");
  // Outside the scan root, with its own baseUrl.
  files.add("/r/tsconfig.json", R"({"compilerOptions": {"baseUrl": "./src", "paths": {"@lib/*": ["lib/*"]}}})");
  // An empty paths object still ends the search, so its extends is never followed.
  files.add("/r/empty.json", R"({"compilerOptions": {"paths": {}}, "extends": "./app/base.json"})");
  files.add("/r/array.json", R"({"compilerOptions": {"paths": ["x"]}, "extends": "./app/base.json"})");
  // a.json and b.json extend each other; reaching a.json a second time hits the visited set and
  // ends with no records.
  files.add("/r/a.json", R"({"extends": "./b.json"})");
  files.add("/r/b.json", R"({"extends": "./a.json"})");
  files.add("/r/broken.json", R"({"compilerOptions": )");
  struct Case {
    const char* text;
    List records;
  } cases[] = {
      {R"({"extends": "./tsconfig.base.json"})", {"@/* => /r/app/src"}},
      {R"({"extends": "./base"})", {"b/* => /r/app/b"}},
      {R"({"extends": "./base.jsonc"})", {"c => /r/app/c"}},
      // Another extension: as written, else with ".json" appended.
      {R"({"extends": "./tsconfig.app"})", {"app => /r/app/app"}},
      {R"({"extends": "./tsconfig.lib"})", {"lib => /r/app/lib"}},
      // baseUrl of the file that holds "paths"; the scope stays the start's.
      {R"({"compilerOptions": {"baseUrl": "./other"}, "extends": "../tsconfig.json"})", {"@lib/* => /r/src/lib"}},
      {R"({"extends": "../empty.json"})", {}},
      {R"({"compilerOptions": {"paths": ["x"]}, "extends": "../array.json"})", {"b/* => /r/app/b"}},
      {R"({"extends": "../a.json"})", {}},
      {R"({"extends": "./missing.json"})", {}},
      {R"({"extends": "../broken.json"})", {}},
      {R"({"extends": "@scope/tsconfig"})", {}},
      {R"({"extends": "/r/tsconfig.json"})", {}},
      {R"({"extends": ["./base.json"]})", {}},
      {R"({"extends": ""})", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe_aliases(read_tsconfig_paths("/r/app", "tsconfig.json", c.text, files), "/r/app"), c.records) << c.text;
}

// The start file is the first of the chain, and the file for count k is read while count is k-1.
// chain(8) reads t8 at count 7, which is under the limit, and finds its paths. chain(9) would read
// t9 at count 8 and stops there.
TEST(TsconfigPaths, ChainOfAtMostEightFiles) {
  // /c/t1.json extends t2 ... extends tN, whose last file alone holds paths.
  auto chain = [](int n) {
    MemoryConfigFiles files;
    for (int i = 2; i <= n; ++i) {
      std::string text = i == n ? R"({"compilerOptions": {"paths": {"k": ["./k"]}}})"
                                : R"({"extends": "./t)" + std::to_string(i + 1) + R"("})";
      files.add("/c/t" + std::to_string(i) + ".json", text);
    }
    return describe_aliases(read_tsconfig_paths("/c", "tsconfig.json", R"({"extends": "./t2"})", files), "/c");
  };
  EXPECT_EQ(chain(8), List{"k => /c/k"});
  EXPECT_EQ(chain(9), List{});
}

TEST(PathMapping, Records) {
  Json targets = Json::parse(R"(["./src/*", "x", 4])");
  std::optional<PathAlias> a = path_mapping("@/**", targets, "/b", "/s");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->key, "@/");
  EXPECT_TRUE(a->prefix);
  EXPECT_EQ(a->dir, "/s");
  EXPECT_EQ(describe_aliases({*a}, "/s"), List{"@/* => /b/src /b/x"});
  EXPECT_FALSE(path_mapping("a", Json::parse(R"({"x": "./y"})"), "/b", "/s"));
  EXPECT_FALSE(path_mapping("a", Json::parse("[]"), "/b", "/s"));
}

// Real files: what reaches the disk through JavaScriptLanguage.
class TsconfigOnDisk : public ::testing::Test {
 protected:
  // mkdtemp replaces XXXXXX in the buffer itself, so pattern names the created directory
  // afterwards.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velko-tsconfig-XXXXXX").native();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<PathAlias> read(const std::string& text) {
    ProjectConfigCache cache;
    return JavaScriptLanguage().read_project_config(dir_, "tsconfig.json", text, cache);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

TEST_F(TsconfigOnDisk, FollowsRegularFilesOnly) {
  write("tsconfig.base.json", R"({"compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
  EXPECT_EQ(read(R"({"extends": "./tsconfig.base.json"})").size(), 1u);

  // A FIFO must not block, and a file above the size cap is not read.
  ASSERT_EQ(mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  EXPECT_TRUE(read(R"({"extends": "./fifo.json"})").empty());
  write("huge.json", R"({"compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
  // 17 MiB is above the reader's size limit, which the next test reports as "file too large".
  fs::resize_file(dir_ / "huge.json", 17 * 1024 * 1024);
  EXPECT_TRUE(read(R"({"extends": "./huge.json"})").empty());
  fs::create_directory(dir_ / "dir.json");
  EXPECT_TRUE(read(R"({"extends": "./dir.json"})").empty());
}

// A file of the chain that is there but cannot be read or parsed is noted;
// one that is missing or no regular file is not, nor is a file that the
// compiler reads (comments and trailing commas).
TEST_F(TsconfigOnDisk, NotesTheFilesItCannotUse) {
  // Problems are gathered through the cache's pointer and taken at the end in the order they were
  // noted.
  ProjectFileProblems problems;
  ProjectConfigCache cache;
  cache.problems = &problems;
  auto read_noting = [&](const std::string& text) {
    return JavaScriptLanguage().read_project_config(dir_, "tsconfig.json", text, cache);
  };
  write("broken.json", R"({"compilerOptions": )");
  write("huge.json", "{}");
  fs::resize_file(dir_ / "huge.json", 17 * 1024 * 1024);
  ASSERT_EQ(mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  fs::create_directory(dir_ / "dir.json");
  write("base.json", "{\n  // shared\n  \"compilerOptions\": {\"paths\": {\"@/*\": [\"./src/*\",],},},\n}\n");
  // Only broken (parse failure) and huge (size) are noted; fifo, dir and missing end the chain
  // without a note.
  for (const char* extends : {"broken", "huge", "fifo", "dir", "missing"}) {
    EXPECT_TRUE(read_noting(std::string(R"({"extends": "./)") + extends + R"(.json"})").empty()) << extends;
  }
  EXPECT_EQ(read_noting(R"({"extends": "./base.json"})").size(), 1u);
  // The start file's own text fails to parse, so tsconfig.json itself is noted third.
  EXPECT_TRUE(read_noting(R"({"extends": )").empty());
  std::vector<ProjectFileProblem> noted = problems.take();
  ASSERT_EQ(noted.size(), 3u);
  EXPECT_EQ(noted[0].path, (dir_ / "broken.json").native());
  EXPECT_TRUE(noted[0].refused);
  EXPECT_EQ(noted[1].path, (dir_ / "huge.json").native());
  // A parse failure is noted as refused; the size limit is noted with refused false and a reason
  // instead.
  EXPECT_FALSE(noted[1].refused);
  EXPECT_EQ(noted[1].reason, "file too large");
  EXPECT_EQ(noted[2].path, (dir_ / "tsconfig.json").native());
  EXPECT_TRUE(noted[2].refused);
}

}  // namespace
}  // namespace vrn
