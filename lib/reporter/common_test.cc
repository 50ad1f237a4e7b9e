/*
 * Table-driven tests of the shared report helpers and the escapers. Each table row pairs an input
 * with its expected output, and failures print the input. Grouping is checked on a small hand-made
 * list, then on 300000 generated findings, comparing the pooled result with the single-threaded
 * one. format_apart is checked for how many decimals it picks, including a value 300 places below
 * the point.
 */
#include "reporter/common.h"

#include <gtest/gtest.h>

#include <cmath>

#include "finder/worker_pool.h"
#include "reporter/escape.h"
#include "reporter/test_support.h"

namespace vrn {
namespace {

// "fileS" fails because the capital after a lower-case letter starts a new word, making "file-s".
// A trailing '-' is kept as text, so "file-" fails too.
TEST(ParseCategory, Spellings) {
  struct Case {
    std::string_view text;
    std::optional<Category> category;
    std::string_view quoted;  // the normalised text of the error
  } cases[] = {
      {"  Unused_Exports ", Category::UnusedExport, ""},
      {"UnusedFile", Category::UnusedFile, ""},
      {"unused--file", Category::UnusedFile, ""},
      {"-file", Category::UnusedFile, ""},
      {"files", Category::UnusedFile, ""},
      {"unused-symbols", Category::UnusedSymbol, ""},
      {"import", Category::UnusedImport, ""},
      {"MEMBER", Category::UnusedMember, ""},  // capitals after capitals start no word
      {"Member", Category::UnusedMember, ""},
      {"unused member", Category::UnusedMember, ""},
      {"\u3000export\u00a0", Category::UnusedExport, ""},
      {"file-", std::nullopt, "file-"},
      {"fileS", std::nullopt, "file-s"},
      {"", std::nullopt, ""},
      {"unused-", std::nullopt, "unused-"},
      {"filess", std::nullopt, "filess"},
      {"Unused2File", std::nullopt, "unused2-file"},
  };
  for (const Case& c : cases) {
    std::string err;
    std::optional<Category> got = parse_category(c.text, &err);
    EXPECT_EQ(got, c.category) << c.text;
    if (!c.category) {
      EXPECT_EQ(err, "unknown category '" + std::string(c.quoted) +
                         "': expected one of unused-file, unused-export, unused-symbol, unused-import, unused-member")
          << c.text;
    }
  }
}

TEST(Common, ConfidenceLevels) {
  std::pair<uint8_t, std::string_view> cases[] = {{100, "certain"}, {90, "certain"}, {89, "high"}, {75, "high"},
                                                  {74, "medium"},   {50, "medium"},  {49, "low"},  {0, "low"}};
  // Each threshold is checked on both of its sides.
  for (auto [confidence, word] : cases) EXPECT_EQ(confidence_level(confidence), word) << int(confidence);
}

TEST(Common, FingerprintAndReasons) {
  Finding file;
  file.path = "src/a.ts";
  // An empty parent leaves the colons adjacent, an empty name becomes "-", and no reasons give an
  // empty text.
  EXPECT_EQ(finding_fingerprint(file), "unused-file:src/a.ts::-");
  EXPECT_EQ(reasons_text(file), "");
  Finding member = testing::make_finding(Category::UnusedMember, "src/a.ts", "x", SymbolKind::Method, {}, {}, 1, 20,
                                         {Reason::Abstract, Reason::InTestFile}, "m");
  member.parent = "A";
  EXPECT_EQ(finding_fingerprint(member), "unused-member:src/a.ts:A:x");
  EXPECT_EQ(reasons_text(member), "abstract declaration; declared in a test file");
}

TEST(Common, Grouping) {
  std::vector<Finding> findings(5);
  // "src" is a prefix of the other paths, so it must sort first.
  const char* paths[] = {"src/b.ts", "src/a.ts", "src", "src/b.ts", "src/a.ts"};
  Category categories[] = {Category::UnusedMember, Category::UnusedExport, Category::UnusedFile,
                           Category::UnusedExport, Category::UnusedMember};
  for (size_t i = 0; i < findings.size(); ++i) {
    findings[i].path = paths[i];
    findings[i].category = categories[i];
  }
  auto by_path = group_by_path(findings);
  ASSERT_EQ(by_path.size(), 3u);
  EXPECT_EQ(by_path[0].first, "src");
  EXPECT_EQ(by_path[1].first, "src/a.ts");
  // Within a path, the indices keep input order: 1 before 4.
  EXPECT_EQ(by_path[1].second, (FindingGroup{1, 4}));
  EXPECT_EQ(by_path[2].second, (FindingGroup{0, 3}));

  auto by_category = group_by_category(findings);
  ASSERT_EQ(by_category.size(), 3u);
  EXPECT_EQ(by_category[0].first, Category::UnusedFile);
  // Categories come out ascending: the file first, then exports {1, 3}, then members {0, 4}.
  EXPECT_EQ(by_category[1].second, (FindingGroup{1, 3}));
  EXPECT_EQ(by_category[2].second, (FindingGroup{0, 4}));

  // Enough findings for many parts on a pool: the same groups.
  findings.assign(300000, Finding{});
  uint32_t seed = 5;
  for (Finding& f : findings) {
    // A fixed seed makes the same sequence on every run. The categories drawn give the four groups
    // asserted below.
    seed = seed * 1103515245u + 12345u;
    f.category = (seed >> 16) % 7 == 0 ? Category::UnusedFile : static_cast<Category>(1 + (seed >> 16) % 3);
  }
  std::string err;
  std::unique_ptr<WorkerPool> pool = WorkerPool::create(3, 0, &err);
  ASSERT_TRUE(pool) << err;
  // The grouping without a pool is the reference that the pooled grouping must equal.
  by_category = group_by_category(findings);
  ASSERT_EQ(by_category.size(), 4u);
  EXPECT_EQ(group_by_category(findings, pool.get()), by_category);
}

TEST(Common, Counts) {
  Summary s;
  EXPECT_EQ(total_findings(s), 0u);
  EXPECT_EQ(category_count(s, Category::UnusedFile), 0u);
  s.by_category = {{Category::UnusedExport, 3, 10}, {Category::UnusedMember, 2, 4}};
  EXPECT_EQ(total_findings(s), 5u);
  EXPECT_EQ(category_count(s, Category::UnusedMember), 2u);
  EXPECT_EQ(category_count(s, Category::UnusedImport), 0u);
}

// One decimal while that tells the two apart; more only where it does not.
TEST(Common, FormatApart) {
  struct Case {
    double a, b;
    std::string_view x, y;
  } cases[] = {
      {10.0, 9.99, "10.00", "9.99"},
      {100.0, 50.0, "100.0", "50.0"},
      {0.0, -1.0, "0.0", "-1.0"},
      {10.01, 10.0, "10.01", "10.00"},
      {12.5, 12.49999, "12.50000", "12.49999"},
      {1.0, 1.0, "1.0", "1.0"},
      {std::nan(""), std::nan(""), "nan", "nan"},
      {3e-8, 0.0, "0.00000003", "0.00000000"},
      {50.0, std::nextafter(50.0, 0.0), "50.00000000000000", "49.99999999999999"},
  };
  for (const Case& c : cases) {
    auto [x, y] = format_apart(c.a, c.b);
    EXPECT_EQ(x, c.x) << c.a << " " << c.b;
    EXPECT_EQ(y, c.y) << c.a << " " << c.b;
  }
  // The first nonzero digit of 1e-300 is at decimal place 300, so x is "0." plus 300 digits: 302
  // characters.
  auto [x, y] = format_apart(1e-300, 0.0);  // deep below the point, still apart
  EXPECT_NE(x, y);
  EXPECT_EQ(x.size(), 302u);
}

TEST(Escape, Xml) {
  EXPECT_EQ(escape_xml("a<b & c"), "a&lt;b &amp; c");
  EXPECT_EQ(escape_xml("\"x\" 'y' >"), "&quot;x&quot; &apos;y&apos; &gt;");
  // \v and \0 are dropped, while tab, newline and carriage return become numeric character
  // references.
  EXPECT_EQ(escape_xml(std::string("a\vb\0c\td\ne\rf", 12)), "abc&#9;d&#10;e&#13;f");
  EXPECT_EQ(escape_xml("gr\xc3\xb6\xc3\x9f" "e \x7f"), "gr\xc3\xb6\xc3\x9f" "e \x7f");
  // Bytes that are not UTF-8, and the non-characters XML forbids, would make
  // the document unreadable: they become U+FFFD.
  EXPECT_EQ(escape_xml("a\xff<b\xc3"), "a\xef\xbf\xbd&lt;b\xef\xbf\xbd");
  EXPECT_EQ(escape_xml("\xef\xbf\xbe\xef\xbf\xbf\xf0\x9f\x98\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xf0\x9f\x98\x80");
}

TEST(Escape, UriPathReference) {
  std::pair<std::string_view, std::string_view> cases[] = {
      {"src/a-b_c.d~e.ts", "src/a-b_c.d~e.ts"},
      {"src/zero line.ts", "src/zero%20line.ts"},
      {"a%b#c?d", "a%25b%23c%3Fd"},
      {"c:/x[1]", "c%3A/x%5B1%5D"},
      {"q&a(1)+@v=2,3;'!$*", "q&a(1)+@v=2,3;'!$*"},
      {"back\\slash\"<>", "back%5Cslash%22%3C%3E"},
      {"src/\xc3\xbc.py", "src/%C3%BC.py"},
      {"../up", "../up"},
  };
  // Unreserved and sub-delimiter characters and '/' pass through. Others, including each non-ASCII
  // byte, become '%' with two upper-case hex digits.
  for (auto [path, uri] : cases) EXPECT_EQ(uri_path_reference(path), uri) << path;
}

TEST(Escape, CsvFields) {
  std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", "plain"},         {"", ""},
      {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""},
      {"tab\tsemi;", "tab\tsemi;"},
  };
  // A field is quoted only when it holds a comma, quote, line feed or carriage return, and inner
  // quotes are doubled. Tabs and semicolons pass through.
  for (auto [field, expected] : cases) {
    std::string out;
    append_csv_field(&out, field);
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
}  // namespace vrn
