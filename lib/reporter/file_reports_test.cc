#include "reporter/file_reports.h"

#include <gtest/gtest.h>

#include "reporter/test_support.h"

namespace vrn {
namespace {

TEST(JsonReport, NumbersAndOptionalKeys) {
  Summary s;
  std::pair<double, std::string_view> percentages[] = {
      {25.0, "\"percentage\": 25.0,"}, {0.0, "\"percentage\": 0.0,"}, {37.5, "\"percentage\": 37.5,"},
      {100.0 / 3.0, "\"percentage\": 33.333333333333336,"},
      // A tiny share of a huge project: never an exponent.
      {4.999995000005e-05, "\"percentage\": 0.00004999995000005,"}};
  for (auto [value, text] : percentages) {
    s.percentage = value;
    EXPECT_NE(json_report_text({}, s).find(text), std::string::npos) << text;
  }
  s.unparsed = 2;
  s.unparsed_files = {"z.js", "a.js"};
  EXPECT_NE(json_report_text({}, s).find("\"unparsed\": 2,\n    \"unparsedFiles\": [\n      \"z.js\",\n      \"a.js\"\n"
                                         "    ],\n    \"reachableFiles\""),
            std::string::npos);

  Finding f = testing::make_finding(Category::UnusedImport, "a.ts", "x", SymbolKind::Import, {2, 0, 9}, {2, 1, 10}, 1,
                                    100, {}, "tab\tquote\" back\\ nl\n bell\x07 \xc3\xa9");
  std::string object = write_json(finding_json(f));
  EXPECT_NE(object.find("\"message\": \"tab\\tquote\\\" back\\\\ nl\\n bell\\u0007 \xc3\xa9\""), std::string::npos);
  EXPECT_NE(object.find("\"column\": 0,"), std::string::npos);
  EXPECT_EQ(object.find("exportedAs"), std::string::npos);
  EXPECT_EQ(object.find("reasons"), std::string::npos);
  EXPECT_FALSE(object.ends_with("\n"));
}

}  // namespace
}  // namespace vrn
