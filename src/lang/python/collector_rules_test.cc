#include "lang/python/collector_rules.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(PyCollectorRules, NoqaReexport) {
  struct Case {
    std::string_view text;
    uint32_t offset;
    bool reexport;
  };
  const Case cases[] = {
      {"import x  # noqa\n", 7, true},
      {"import x  #noqa\n", 7, true},
      {"import x  # NOQA:F401\n", 7, true},
      {"import x  # noqa : e501 , F401 \n", 7, true},
      {"import x  # noqa: F401x\n", 7, false},
      {"import x  # noqa: E501\n", 7, false},
      {"import x  # Noqa\n", 7, false},
      {"import x  # type: ignore  # noqa\n", 7, false},  // the first '#' only
      // Codes split on commas and white space; the list ends at a word that
      // is no code.
      {"import x  # noqa: F403 F401\n", 7, true},
      {"import x  # noqa:\tE501,,F401,\n", 7, true},
      {"import x  # noqa: F401  # why it stays\n", 7, true},
      {"import x  # noqa: F401 kept for the API\n", 7, true},
      {"import x  # noqa: E501 # F401\n", 7, false},
      {"import x  # noqa: E501 see F401\n", 7, false},
      {"import x  # noqa: reexported F401\n", 7, false},
      {"import x  # noqa: 401 F401\n", 7, false},
      {"import x  # noqa: f401\r\n", 7, true},
      {"import x  # noqa:\n", 7, false},
      {"import x\n", 7, false},
      // The line of the offset, not its neighbours.
      {"# noqa\nimport x\n", 14, false},
      {"import x\n# noqa\n", 3, false},
      {"import x\n# noqa\n", 9, true},
      // A newline belongs to the line it ends; offsets past the end are clamped.
      {"import x # noqa\n", 15, true},
      {"import x # noqa", 1000, true},
      {"", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_noqa_reexport(c.text, c.offset), c.reexport) << c.text << " @" << c.offset;
}

TEST(PyCollectorRules, KnownDecoratorsAndDynamicCalls) {
  for (std::string_view name : {"property", "functools.lru_cache", "a.b.dataclass", ".cached_property", "wraps"})
    EXPECT_TRUE(is_known_decorator(name)) << name;
  for (std::string_view name : {"", "route", "app.route", "property.setter", "Property", "dataclass.x"})
    EXPECT_FALSE(is_known_decorator(name)) << name;
  for (std::string_view name : {"eval", "getattr", "__import__", "import_module", "globals"})
    EXPECT_TRUE(is_dynamic_call(name)) << name;
  for (std::string_view name : {"Eval", "get_attr", "import", "compile"}) EXPECT_FALSE(is_dynamic_call(name)) << name;
}

}  // namespace
}  // namespace vrn
