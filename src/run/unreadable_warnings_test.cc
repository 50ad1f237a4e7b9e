#include "run/unreadable_warnings.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vrn {
namespace {

std::vector<UnreadablePath> paths(size_t count) {
  std::vector<UnreadablePath> out;
  for (size_t i = 0; i < count; ++i) {
    std::string path = "d";
    path += std::to_string(i);
    path += '/';
    out.push_back({path, EACCES});
  }
  return out;
}

TEST(UnreadableWarnings, OneLinePerPathThenACount) {
  EXPECT_EQ(unreadable_warnings({}), std::vector<std::string>{});
  EXPECT_EQ(unreadable_warnings({{"package.json", 0, "parse error at line 1, column 2: unexpected '}'", true},
                                 {"src/lib/", EACCES},
                                 {"src/lib.ts", EIO},
                                 {"tsconfig.json", 0, "file too large"}}),
            (std::vector<std::string>{
                "Warning: cannot parse package.json: parse error at line 1, column 2: unexpected '}'",
                "Warning: cannot read src/lib/: Permission denied (os error 13)",
                "Warning: cannot read src/lib.ts: Input/output error (os error 5)",
                "Warning: cannot read tsconfig.json: file too large"}));
  struct Case {
    size_t paths;
    size_t lines;
    std::string last;
  } cases[] = {
      {20, 20, "Warning: cannot read d19/: Permission denied (os error 13)"},
      {21, 21, "Warning: cannot read or parse 1 more path"},
      {250, 21, "Warning: cannot read or parse 230 more paths"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = unreadable_warnings(paths(c.paths));
    ASSERT_EQ(lines.size(), c.lines) << c.paths;
    EXPECT_EQ(lines.back(), c.last);
    EXPECT_EQ(lines[19], "Warning: cannot read d19/: Permission denied (os error 13)");
  }
}

}  // namespace
}  // namespace vrn
