/*
 * Pins the shape of the built-in table. It checks the table's size and how many definitions use
 * each feature, and that every config-file pattern expands to plain names within the brace limit.
 * It also checks that expanding the whole table spends only a small share of one source's budget,
 * and that the text keeps its comment header and its grouping. Editing the table changes these
 * counts, so they have to be updated along with it.
 */
#include "framework/builtin_frameworks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/framework_settings.h"

namespace vrn {
namespace {

TEST(BuiltinFrameworksTest, TheTableReadsWhole) {
  const std::vector<Framework>& table = builtin_frameworks();
  ASSERT_EQ(table.size(), 56u);
  // Counts the definitions that satisfy the given predicate; the result is count_if's signed
  // difference type, which is compared with int literals below.
  auto count = [&](auto has) { return std::count_if(table.begin(), table.end(), has); };
  EXPECT_EQ(count([](const Framework& f) { return !f.entry.empty(); }), 48);
  EXPECT_EQ(count([](const Framework& f) { return !f.directories.empty(); }), 23);
  EXPECT_EQ(count([](const Framework& f) { return !f.globals.empty(); }), 21);
  // A definition whose bases list is exactly {"."}, whether written or left as the default, is not
  // counted here.
  EXPECT_EQ(count([](const Framework& f) { return f.bases != std::vector<std::string>{"."}; }), 12);
  EXPECT_EQ(count([](const Framework& f) { return !f.variables.empty(); }), 7);
  EXPECT_EQ(count([](const Framework& f) { return f.auto_imports.has_value(); }), 1);
  // No definition may be left without any detection signal.
  EXPECT_EQ(count([](const Framework& f) { return f.detect == Detect{}; }), 0);

  // A fixed index only works because builtin_frameworks keeps the table's order.
  const Framework& wxt = table[5];
  ASSERT_EQ(wxt.name, "wxt");
  ASSERT_TRUE(wxt.auto_imports);
  EXPECT_EQ(wxt.auto_imports->disabled_by, "imports");
  EXPECT_EQ(wxt.bases, std::vector<std::string>{"${srcDir}"});
  EXPECT_EQ(wxt.directories, std::vector<std::string>{"${entrypointsDir}"});
}

TEST(BuiltinFrameworksTest, EveryConfigNameExpandsInFull) {
  for (const Framework& f : builtin_frameworks()) {
    for (const std::string& pattern : f.detect.config_files) {
      std::vector<std::string> names = expand_braces(pattern);
      EXPECT_LT(names.size(), kMaxBraceNames) << pattern;
      for (const std::string& name : names) {
        // A leftover brace or comma would mean an alternative was never spelled out.
        EXPECT_EQ(name.find_first_of("{},"), std::string::npos) << f.name << ": " << name;
      }
    }
  }
}

// A project's definitions are held to the budget of one source; the whole
// built-in table would fit in it six times over, and twenty times by bytes.
TEST(BuiltinFrameworksTest, ExpandFarWithinOneSourcesBudget) {
  ExpansionBudget budget;
  ASSERT_TRUE(expand_definitions(builtin_frameworks(), &budget, nullptr));
  // Spent bytes times 20 must stay below the bound: with the 12,419 bytes noted in the budget
  // header, 12,419 × 20 = 248,380 < 262,144; for texts, 655 × 6 = 3,930 < 4,096.
  EXPECT_LT((kMaxExpansionBytes - budget.bytes) * 20, kMaxExpansionBytes);
  EXPECT_LT((kMaxExpansionTexts - budget.texts) * 6, kMaxExpansionTexts);
}

TEST(BuiltinFrameworksTest, TheTextKeepsItsHeaderAndGroups) {
  std::string_view text = BUILTIN_FRAMEWORKS;
  size_t header = 0;
  size_t pos = 0;
  // Each header line starts with "#"; pos then moves just past that line's newline.
  while (text.substr(pos).starts_with("#")) {
    ++header;
    pos = text.find('\n', pos) + 1;
  }
  EXPECT_EQ(header, 48u);
  // After the header come a blank line and the top-level key.
  EXPECT_TRUE(text.substr(pos).starts_with("\nframeworks:\n"));
  size_t groups = 0;
  // Group comments are lines indented by two spaces that start with "# ". Searching again from at
  // + 1 counts each of them once.
  for (size_t at = text.find("\n  # "); at != std::string_view::npos; at = text.find("\n  # ", at + 1)) ++groups;
  EXPECT_EQ(groups, 11u);
}

}  // namespace
}  // namespace vrn
