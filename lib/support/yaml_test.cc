#include "support/yaml.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

using Kind = TreeNode::Kind;

// The one value under the key "v" of a one-key document.
TreeNode value_of(std::string_view text) {
  ValueTree tree;
  std::string err;
  EXPECT_TRUE(parse_yaml_tree(text, &tree, &err)) << err;
  const TreeNode& root = tree.node(tree.root);
  EXPECT_EQ(root.kind, Kind::Map);
  if (root.count != 2) return {};
  return tree.node(tree.kids(root)[1]);
}

TEST(YamlTest, ScalarsKeepTheirTextAndTakeTheCoreSchemaKinds) {
  struct Case {
    const char* text;
    Kind kind;
    const char* node_text;
  };
  const Case cases[] = {
      {"v: abc", Kind::String, "abc"},     {"v: \"123\"", Kind::String, "123"},
      {"v: '~'", Kind::String, "~"},       {"v: !!str 12", Kind::String, "12"},
      {"v: 123", Kind::Integer, "123"},    {"v: -7", Kind::Integer, "-7"},
      {"v: 0x1F", Kind::Integer, "0x1F"},  {"v: 1.5", Kind::Float, "1.5"},
      {"v: .inf", Kind::Float, ".inf"},    {"v: 1e3", Kind::Float, "1e3"},
      {"v: true", Kind::Bool, "true"},     {"v: FALSE", Kind::Bool, "FALSE"},
      {"v: yes", Kind::String, "yes"},     {"v: null", Kind::Null, "null"},
      {"v: ~", Kind::Null, "~"},           {"v: NULL", Kind::Null, "NULL"},
      {"v:", Kind::Null, ""},              {"v:\nnull: 1", Kind::Null, ""},
      {"v: !!null x", Kind::Null, "x"},    {"v: nullish", Kind::String, "nullish"},
      {"v: 1.2.3", Kind::String, "1.2.3"},
  };
  for (const Case& c : cases) {
    TreeNode n = value_of(c.text);
    EXPECT_EQ(n.kind, c.kind) << c.text;
    EXPECT_EQ(n.text, c.node_text) << c.text;
  }
}

TEST(YamlTest, MapsKeepOrderDuplicatesAndPositions) {
  ValueTree tree;
  std::string err;
  ASSERT_TRUE(parse_yaml_tree("b: 1\na: 2\nb: 3\n", &tree, &err)) << err;
  const TreeNode& root = tree.node(tree.root);
  ASSERT_EQ(root.count, 6u);
  std::vector<std::string> keys;
  for (size_t i = 0; i < root.count; i += 2) keys.push_back(tree.node(tree.kids(root)[i]).text);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "b"}));
  const TreeNode& third = tree.node(tree.kids(root)[5]);
  EXPECT_EQ(third.line, 3u);
  EXPECT_EQ(third.column, 4u);
}

TEST(YamlTest, EmptyTextIsOneNull) {
  ValueTree tree;
  std::string err;
  ASSERT_TRUE(parse_yaml_tree("# only a comment\n", &tree, &err)) << err;
  EXPECT_EQ(tree.node(tree.root).kind, Kind::Null);
}

TEST(YamlTest, AliasesNameTheAnchoredNode) {
  ValueTree tree;
  std::string err;
  ASSERT_TRUE(parse_yaml_tree("a: &x [1, 2]\nb: *x\n", &tree, &err)) << err;
  const TreeNode& root = tree.node(tree.root);
  EXPECT_EQ(tree.kids(root)[1], tree.kids(root)[3]);
}

TEST(YamlTest, RefusesWhatItCannotOrMustNotRead) {
  // Nine levels of ten aliases each would expand to a billion values.
  std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i < 10; ++i) {
    std::string n = std::to_string(i);
    std::string prev = std::to_string(i - 1);
    laughs += "a" + n + ": &a" + n + " [*a" + prev;
    for (int j = 1; j < 10; ++j) laughs += ", *a" + prev;
    laughs += "]\n";
  }
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {laughs, "more than 1048576 values once aliases are expanded"},
      {std::string(200, '[') + std::string(200, ']'), "nested more than 128 levels deep"},
      {std::string(10000, '['), "nested more than 128 levels deep"},
      {"a: 1\n---\nb: 2\n", "more than one YAML document"},
      {"a: [1, 2\n", "end of sequence flow not found at line 2 column 1"},
      {"a: *nope\n", "the referenced anchor is not defined at line 1 column 4"},
  };
  for (const Case& c : cases) {
    ValueTree tree;
    std::string err;
    EXPECT_FALSE(parse_yaml_tree(c.text, &tree, &err)) << c.text.substr(0, 40);
    EXPECT_EQ(err, c.error) << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace vrn
