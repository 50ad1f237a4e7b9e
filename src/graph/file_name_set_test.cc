#include "graph/file_name_set.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vrn {
namespace {

TEST(FileNameSet, KeysAreFileAndName) {
  FileNameSet set;
  EXPECT_FALSE(set.contains(FileNameView{0, "x"}));
  set = {FileName{2, "y"}, FileName{0, "b"}, FileName{2, "a"}, FileName{0, "b"}, FileName{4, ""}};
  EXPECT_EQ(set.size(), 4u);  // the repeat counts once
  EXPECT_TRUE(set.contains(FileNameView{0, "b"}));
  EXPECT_TRUE(set.contains(FileNameView{2, "a"}));
  EXPECT_EQ(set.count(FileName{2, "y"}), 1u);
  EXPECT_TRUE(set.contains(FileNameView{4, ""}));
  // The name alone or the file alone never makes a match.
  EXPECT_FALSE(set.contains(FileNameView{2, "b"}));
  EXPECT_FALSE(set.contains(FileNameView{1, "b"}));
  EXPECT_FALSE(set.contains(FileNameView{3, ""}));
  EXPECT_FALSE(set.contains(FileNameView{5, "a"}));  // past the last file
}

// Moved, a set of assigned keys keeps finding them, short names included.
TEST(FileNameSet, MovedSetKeepsItsNames) {
  FileNameSet set = {FileName{0, "a"}, FileName{1, "bc"}};
  FileNameSet moved = std::move(set);
  EXPECT_TRUE(moved.contains(FileNameView{0, "a"}));
  EXPECT_TRUE(moved.contains(FileNameView{1, "bc"}));
  EXPECT_FALSE(moved.contains(FileNameView{1, "b"}));
}

// Filled in parts: counts per file, then each file's names in place.
TEST(FileNameSet, FilledInPlace) {
  FileNameSet set;
  set.size_files(3);
  set.count(0, 2);
  set.count(2, 1);
  const std::string text = "ac";
  set.sum(text.data());
  EXPECT_EQ(set.size(), 3u);
  set.names_of(0)[0] = {0, 1};  // "a"
  set.names_of(0)[1] = {1, 1};  // "c"
  set.names_of(2)[0] = {0, 1};
  EXPECT_TRUE(set.names_of(1).empty());
  EXPECT_TRUE(set.contains(FileNameView{0, "c"}));
  EXPECT_FALSE(set.contains(FileNameView{0, "b"}));
  EXPECT_FALSE(set.contains(FileNameView{1, "a"}));
  EXPECT_TRUE(set.contains(FileNameView{2, "a"}));
}

// Sorted by name, a name's importers stay in import order, small files and
// large ones alike.
TEST(ImportersByName, SortKeepsImportOrderWithinAName) {
  ImportersByName lists;
  lists.text = {'a', 'b', 'c'};
  const std::vector<uint32_t> names = {1, 0, 2, 0, 1, 0};  // places in the text
  lists.start = {0};
  for (size_t size : {size_t{6}, size_t{0}, size_t{60}}) {
    for (size_t i = 0; i < size; ++i) lists.entries.push_back({names[i % names.size()], 1, static_cast<uint32_t>(100 + i)});
    lists.start.push_back(static_cast<uint32_t>(lists.entries.size()));
  }
  lists.sort_files(0, 3);
  EXPECT_EQ(lists.size(), 6u);
  auto from = [&](uint32_t file, std::string_view name) {
    std::vector<uint32_t> out;
    for (const ImportersByName::Entry& e : lists.find(FileNameView{file, name})) out.push_back(e.from);
    return out;
  };
  EXPECT_EQ(from(0, "a"), (std::vector<uint32_t>{101, 103, 105}));
  EXPECT_EQ(from(0, "b"), (std::vector<uint32_t>{100, 104}));
  EXPECT_TRUE(from(1, "a").empty());
  EXPECT_TRUE(from(0, "d").empty());
  EXPECT_TRUE(from(3, "a").empty());  // past the last file
  std::vector<uint32_t> c = from(2, "c");
  ASSERT_EQ(c.size(), 10u);
  for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i], 102 + 6 * i);
}

}  // namespace
}  // namespace vrn
