/*
 * Checks the confidence scoring declared in confidence.h: each category's base with nothing
 * raised, the weight of each flag taken alone, the report order of all reasons together, sums that
 * reach or pass the base, and path_in_string on paths that do and do not cut to a listed string.
 * The weights are read off as differences from the bases, so a change to either table shows up
 * here.
 */
#include "graph/confidence.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

using R = Reason;

// Each expected base matches its entry in BASE_CONFIDENCE, and with no flag set the reason list
// must stay empty.
TEST(Confidence, BasesWithoutReasons) {
  const struct {
    Category category;
    int base;
  } cases[] = {{Category::UnusedFile, 95},
               {Category::UnusedExport, 85},
               {Category::UnusedSymbol, 90},
               {Category::UnusedImport, 100},
               {Category::UnusedMember, 70}};
  for (const auto& c : cases) {
    ConfidenceResult r = confidence(c.category, ReasonFlags{});
    EXPECT_EQ(r.confidence, c.base) << category_key(c.category);
    EXPECT_TRUE(r.reasons.empty());
  }
}

// UnusedImport starts at 100, so what is left is 100 minus the one reason's weight: public_api
// alone leaves 40.
TEST(Confidence, EachFlagRaisesItsReasonWithItsWeight) {
  const struct {
    bool ReasonFlags::*flag;
    Reason reason;
    int weight;
  } cases[] = {
      {&ReasonFlags::dynamic, R::DynamicAccess, 30},     {&ReasonFlags::in_string, R::NameAppearsInString, 35},
      {&ReasonFlags::decorated, R::Decorated, 40},       {&ReasonFlags::abstract, R::Abstract, 50},
      {&ReasonFlags::overrides, R::Overrides, 45},       {&ReasonFlags::package_index, R::PackageSurface, 20},
      {&ReasonFlags::public_api, R::PublicApi, 60},      {&ReasonFlags::tests_only, R::UsedOnlyByTests, 25},
      {&ReasonFlags::test_file, R::InTestFile, 15},      {&ReasonFlags::unparsed, R::UnparsedModule, 20},
      {&ReasonFlags::ambiguous, R::AmbiguousName, 25},   {&ReasonFlags::wildcard, R::WildcardReExport, 30},
      {&ReasonFlags::attribute, R::NameReadAsAttribute, 35},
      {&ReasonFlags::path_in_string, R::PathAppearsInString, 40},
  };
  for (const auto& c : cases) {
    ReasonFlags flags;
    // Sets only the member the pointer names; every other flag stays false.
    flags.*c.flag = true;
    ConfidenceResult r = confidence(Category::UnusedImport, flags);
    ASSERT_EQ(r.reasons, std::vector<Reason>{c.reason}) << reason_key(c.reason);
    EXPECT_EQ(r.confidence, 100 - c.weight) << reason_key(c.reason);
  }
}

// Weights fall from 60 to 15, and the pairs of equal weight pin down how ties are broken.
TEST(Confidence, ReasonOrderIsWeightThenText) {
  const std::array<Reason, kReasonCount> expected = {R::PublicApi,          R::Abstract,
                                                     R::Overrides,          R::Decorated,
                                                     R::PathAppearsInString, R::NameAppearsInString,
                                                     R::NameReadAsAttribute, R::DynamicAccess,
                                                     R::WildcardReExport,   R::UsedOnlyByTests,
                                                     R::AmbiguousName,      R::UnparsedModule,
                                                     R::PackageSurface,     R::InTestFile};
  EXPECT_EQ(reason_order(), expected);

  // Aggregate initialisation follows member order, so the fourteen values set every flag. The
  // weights add up to 470, far past the base of 95, so the result is floored at 0 with every
  // reason still listed.
  ReasonFlags all{true, true, true, true, true, true, true, true, true, true, true, true, true, true};
  ConfidenceResult r = confidence(Category::UnusedFile, all);
  EXPECT_EQ(r.reasons, std::vector<Reason>(expected.begin(), expected.end()));
  EXPECT_EQ(r.confidence, 0);
}

TEST(Confidence, Combinations) {
  // An unused import in a dynamic file of a run where a file did not parse.
  ReasonFlags dyn_unparsed;
  dyn_unparsed.dynamic = true;
  dyn_unparsed.unparsed = true;
  // 100 - 30 - 20 = 50, with the heavier reason listed first.
  ConfidenceResult a = confidence(Category::UnusedImport, dyn_unparsed);
  EXPECT_EQ(a.confidence, 50);
  EXPECT_EQ(a.reasons, (std::vector<Reason>{R::DynamicAccess, R::UnparsedModule}));

  // An entry file's export reported on request: below the default minimum.
  ReasonFlags api;
  api.public_api = true;
  // 85 - 60 = 25.
  EXPECT_EQ(confidence(Category::UnusedExport, api).confidence, 25);

  // 70 - (50 + 45 + 40 + 35 + 25): floored at 0.
  ReasonFlags heavy;
  heavy.abstract = heavy.decorated = heavy.overrides = heavy.ambiguous = heavy.in_string = true;
  ConfidenceResult h = confidence(Category::UnusedMember, heavy);
  EXPECT_EQ(h.confidence, 0);
  EXPECT_EQ(h.reasons, (std::vector<Reason>{R::Abstract, R::Overrides, R::Decorated, R::NameAppearsInString,
                                            R::AmbiguousName}));

  // A sum equal to the base gives exactly 0.
  ReasonFlags exact;
  exact.abstract = exact.package_index = true;  // 50 + 20
  EXPECT_EQ(confidence(Category::UnusedMember, exact).confidence, 0);

  // Equal weights order by text.
  ReasonFlags ties;
  // Two pairs of equal weight, 40 and 20, so only the tie rule decides their order.
  ties.package_index = ties.unparsed = ties.decorated = ties.path_in_string = true;
  EXPECT_EQ(confidence(Category::UnusedFile, ties).reasons,
            (std::vector<Reason>{R::Decorated, R::PathAppearsInString, R::UnparsedModule, R::PackageSurface}));
}

// A path is cut to its last two pieces, with the file's stem taken up to its first dot; an index
// file is cut to its two directories instead. For example, deep/lib/x.py gives lib/x and
// a/b/index.d.ts gives a/b. Only a forward slash separates pieces, so a\b in x/a\b/c.ts stays one
// piece.
TEST(PathInString, Examples) {
  const ShardedNames strings = {"components/Button", "src/utils", "lib/x", "a/b", "a\\b/c"};
  const struct {
    const char* rel_path;
    bool expected;
  } cases[] = {
      {"src/components/Button.tsx", true},
      {"src/components/Button.test.tsx", true},  // the stem stops at the first "."
      {"src/utils/index.ts", true},
      {"utils/index.ts", false},                 // one piece left
      {"index.js", false},
      {"Button.tsx", false},
      {"lib/.eslintrc.js", false},               // empty stem
      {"src\\components\\Button.tsx", false},    // a backslash belongs to a name
      {"x/a\\b/c.ts", true},
      {"deep/lib/x.py", true},
      {"a/b/index.d.ts", true},
      {"src/components/Card.tsx", false},
      {"", false},
  };
  // Streaming the path makes a failure name its case.
  for (const auto& c : cases) EXPECT_EQ(path_in_string(c.rel_path, strings), c.expected) << c.rel_path;
  // An empty set of strings never matches.
  EXPECT_FALSE(path_in_string("src/components/Button.tsx", {}));
}

}  // namespace
}  // namespace vrn
