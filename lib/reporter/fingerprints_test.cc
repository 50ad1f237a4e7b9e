/*
 * Checks ReportFingerprints through its two calls: of() numbers a whole report once, then text()
 * is asked for each finding by its report index. Small reports cover unchanged fingerprints,
 * numbering in report order, numbers passed over because another finding owns that text, and file
 * findings. A 30,000-finding report must give the same strings with a pool of one or four threads
 * as with none.
 */
#include "reporter/fingerprints.h"

#include <gtest/gtest.h>

#include <memory>

#include "finder/worker_pool.h"
#include "reporter/test_support.h"

namespace vrn {
namespace {

// With no pool the numbering runs on the calling thread; the index handed to text() must be the
// finding's place in the same list given to of().
std::vector<std::string> fingerprints(const std::vector<Finding>& findings, WorkerPool* pool = nullptr) {
  const ReportFingerprints f = ReportFingerprints::of(findings, pool);
  std::vector<std::string> out;
  for (size_t i = 0; i < findings.size(); ++i) out.push_back(f.text(findings[i], i));
  return out;
}

// Every other field is fixed, so two of these share a fingerprint only when path, parent and name
// all match.
Finding member(std::string path, std::string name, std::optional<std::string_view> parent = std::nullopt) {
  Finding f = testing::make_finding(Category::UnusedMember, std::move(path), std::move(name), SymbolKind::Method, {},
                                    {}, 1, 100, {}, "m");
  f.parent = parent;
  return f;
}

// In the third case the second "new" skips "new#2", which the third finding has as its own, and
// takes "new#3"; the fourth repeats the third and becomes "new#2#2".
TEST(ReportFingerprints, LaterRepeatsAreNumbered) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::vector<Finding> findings;
    Lines expected;
  } cases[] = {
      {"all differ: as they are",
       {member("a.rs", "new"), member("a.rs", "new", "A"), member("b.rs", "new")},
       {"unused-member:a.rs::new", "unused-member:a.rs:A:new", "unused-member:b.rs::new"}},
      {"the first keeps its own, in report order",
       {member("a.rs", "new"), member("a.rs", "old"), member("a.rs", "new"), member("a.rs", "new")},
       {"unused-member:a.rs::new", "unused-member:a.rs::old", "unused-member:a.rs::new#2",
        "unused-member:a.rs::new#3"}},
      {"a number that is another finding's own is passed over",
       {member("a.rs", "new"), member("a.rs", "new"), member("a.rs", "new#2"), member("a.rs", "new#2")},
       {"unused-member:a.rs::new", "unused-member:a.rs::new#3", "unused-member:a.rs::new#2",
        "unused-member:a.rs::new#2#2"}},
      {"file findings of one path",
       {Finding{.path = "a.ts"}, Finding{.path = "a.ts"}},
       {"unused-file:a.ts::-", "unused-file:a.ts::-#2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fingerprints(c.findings), c.expected) << c.what;
}

TEST(ReportFingerprints, SameAtAnyThreadCount) {
  // Far more findings than one part; from the 21,000th on, each repeats
  // one made 21,000 before it, in another part.
  std::vector<Finding> findings;
  // The path cycles every 7 and the name every 3,000, so the pair first repeats after lcm(7, 3000)
  // = 21,000. Findings 0 to 20,999 are all distinct, and each later one repeats the finding 21,000
  // before it: finding 21,000 is "src/0.rs" with "0", like finding 0.
  for (int i = 0; i < 30000; ++i) {
    findings.push_back(member("src/" + std::to_string(i % 7) + ".rs", std::to_string(i % 3000)));
  }
  const std::vector<std::string> alone = fingerprints(findings);
  EXPECT_EQ(alone[20999], "unused-member:src/6.rs::2999");
  EXPECT_EQ(alone[21000], "unused-member:src/0.rs::0#2");
  std::vector<std::string> unique = alone;
  std::sort(unique.begin(), unique.end());
  // std::unique returning end after the sort means no two fingerprints in the report are equal.
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
  for (size_t threads : {1, 4}) {
    std::string err;
    std::unique_ptr<WorkerPool> pool = WorkerPool::create(threads, 0, &err);
    ASSERT_TRUE(pool) << err;
    EXPECT_EQ(fingerprints(findings, pool.get()), alone) << threads;
  }
}

}  // namespace
}  // namespace vrn
