#include "graph/file_name_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrn {
namespace {

TEST(FileNameSet, KeysAreFileAndName) {
  FileNameSet set;
  EXPECT_FALSE(set.contains(FileNameView{0, "x"}));
  // Enough keys to grow the table several times; the name alone or the file
  // alone never makes a match.
  for (uint32_t f = 0; f < 300; ++f) {
    for (char n = '0'; n <= '9'; ++n) EXPECT_TRUE(set.insert(FileNameView{f, std::string{'n', n}}));
  }
  EXPECT_FALSE(set.insert(FileName{7, "n3"}));
  EXPECT_EQ(set.size(), 3000u);
  EXPECT_EQ(set.count(FileName{299, "n9"}), 1u);
  EXPECT_FALSE(set.contains(FileNameView{300, "n0"}));
  EXPECT_FALSE(set.contains(FileNameView{0, "n"}));
  EXPECT_FALSE(set.contains(FileNameView{0, ""}));
  set.insert(FileNameView{0, ""});
  EXPECT_TRUE(set.contains(FileNameView{0, ""}));

  FileNameSet a = {FileName{1, "x"}, FileName{2, "y"}};
  FileNameSet b = {FileName{2, "y"}, FileName{1, "x"}, FileName{1, "x"}};
  EXPECT_EQ(a, b);
  b = {FileName{2, "y"}, FileName{1, "z"}};
  EXPECT_FALSE(a == b);
  FileNameSet copy = a;  // names are owned by each copy
  a.clear();
  EXPECT_TRUE(copy.contains(FileNameView{1, "x"}));
  EXPECT_TRUE(a.empty());
}

// Room made ahead, before any key or between keys, keeps what is there and
// the numbers keys were given.
TEST(FileNameKeys, ReserveKeepsKeysAndNumbers) {
  FileNameKeys keys;
  keys.reserve(0);
  EXPECT_EQ(keys.intern(FileNameView{1, "a"}), (std::pair<uint32_t, bool>{0, true}));
  keys.reserve(1000);
  EXPECT_EQ(keys.intern(FileNameView{1, "a"}), (std::pair<uint32_t, bool>{0, false}));
  for (uint32_t f = 0; f < 2000; ++f) EXPECT_EQ(keys.intern(FileNameView{f, "b"}).first, f + 1);
  keys.reserve(10);  // less than there is: nothing changes
  EXPECT_EQ(keys.size(), 2001u);
  EXPECT_EQ(keys.find(FileNameView{1999, "b"}), 2000u);
  EXPECT_EQ(keys.key(0), (FileNameView{1, "a"}));
  EXPECT_FALSE(keys.find(FileNameView{2000, "b"}));
}

TEST(FileNameLists, EachListKeepsAppendOrder) {
  FileNameLists lists;
  EXPECT_TRUE(lists.find(FileNameView{0, "a"}).empty());
  for (uint32_t v = 0; v < 100; ++v) lists.append(FileNameView{v % 3, v % 2 ? "odd" : "even"}, v);
  lists.append(FileNameView{0, "even"}, 0);  // repeats stay
  lists.seal();
  EXPECT_EQ(lists.size(), 6u);
  auto list = [&](uint32_t file, const char* name) {
    std::span<const uint32_t> s = lists.find(FileNameView{file, name});
    return std::vector<uint32_t>(s.begin(), s.end());
  };
  std::vector<uint32_t> expected;
  for (uint32_t v = 0; v < 100; ++v) {
    if (v % 3 == 1 && v % 2 == 1) expected.push_back(v);
  }
  EXPECT_EQ(list(1, "odd"), expected);
  EXPECT_EQ(list(0, "even").back(), 0u);
  EXPECT_EQ(list(0, "even").front(), 0u);
  EXPECT_TRUE(list(5, "odd").empty());

  // Appending after a seal keeps what was there, in order.
  lists.append(FileNameView{1, "odd"}, 1000);
  lists.append(FileNameView{9, "new"}, 1);
  lists.seal();
  expected.push_back(1000);
  EXPECT_EQ(list(1, "odd"), expected);
  EXPECT_EQ(list(9, "new"), std::vector<uint32_t>{1});
  EXPECT_EQ(lists.size(), 7u);

  // Keys by number, in first-append order, with their lists.
  EXPECT_EQ(lists.key(0), (FileNameView{0, "even"}));
  EXPECT_EQ(lists.key(6), (FileNameView{9, "new"}));
  for (uint32_t n = 0; n < lists.size(); ++n) {
    std::span<const uint32_t> by_number = lists.list(n), by_key = lists.find(lists.key(n));
    EXPECT_EQ(std::vector<uint32_t>(by_number.begin(), by_number.end()),
              std::vector<uint32_t>(by_key.begin(), by_key.end()));
  }
}

TEST(FileNameListsDeathTest, ReadBeforeSealIsFatal) {
  FileNameLists lists;
  lists.append(FileNameView{0, "a"}, 1);
  EXPECT_DEATH(lists.find(FileNameView{0, "a"}), "before seal");
}

}  // namespace
}  // namespace vrn
