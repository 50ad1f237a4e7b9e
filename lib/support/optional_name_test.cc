#include "support/optional_name.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

// An empty name is a name: only a reset or a default leaves none.
TEST(OptionalName, AbsentIsNotEmpty) {
  OptionalName none;
  OptionalName empty = std::string_view();
  OptionalName named = "x";
  EXPECT_FALSE(none);
  EXPECT_TRUE(empty);
  EXPECT_EQ(*empty, "");
  EXPECT_EQ(named, "x");
  EXPECT_NE(none, empty);
  EXPECT_EQ(none, std::nullopt);
  EXPECT_EQ(none.value_or("-"), "-");
  EXPECT_EQ(std::optional<std::string_view>(empty), std::optional<std::string_view>(""));
  EXPECT_EQ(OptionalName(std::optional<std::string_view>()), none);
  named.reset();
  EXPECT_EQ(named, none);
  static_assert(sizeof(OptionalName) == sizeof(std::string_view));
}

}  // namespace
}  // namespace vrn
