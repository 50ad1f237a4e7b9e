/*
 * Tests parse_yaml_tree through its public contract: the core-schema kind and the kept text of
 * each scalar, map order with duplicate keys and 1-based positions, a comment-only text read as
 * one null, aliases that share one node index, and the exact error text for alias expansion past
 * the value and byte bounds, nesting past 128 levels, a second document and parser errors. A timed
 * test checks that deep flow nesting is refused quickly. A randomized test then runs yaml-cpp's
 * own event parser through FlowNesting to check that yaml_flow_depth never counts deeper than the
 * parser really nests.
 */
#include "support/yaml.h"

#include <gtest/gtest.h>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <chrono>
#include <random>
#include <sstream>

namespace vrn {
namespace {

using Kind = TreeNode::Kind;

// The one value under the key "v" of a one-key document.
TreeNode value_of(std::string_view text) {
  // A map's kids alternate key and value, so a one-key map has a count of 2 and index 1 holds the
  // value; any other count returns a default TreeNode instead of indexing past the kids.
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
  // Quoting or a !!str tag makes a string whatever the text is. "yes" stays a string because the
  // core schema knows only true and false. "!!null x" takes the Null kind but keeps its text "x".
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
  // A text holding only a comment has no content, so it reads like an empty text.
  ASSERT_TRUE(parse_yaml_tree("# only a comment\n", &tree, &err)) << err;
  EXPECT_EQ(tree.node(tree.root).kind, Kind::Null);
}

TEST(YamlTest, AliasesNameTheAnchoredNode) {
  ValueTree tree;
  std::string err;
  ASSERT_TRUE(parse_yaml_tree("a: &x [1, 2]\nb: *x\n", &tree, &err)) << err;
  const TreeNode& root = tree.node(tree.root);
  // Kids 1 and 3 are the values of a and b; the alias gives the very same node index as the
  // anchored list.
  EXPECT_EQ(tree.kids(root)[1], tree.kids(root)[3]);
}

TEST(YamlTest, RefusesWhatItCannotOrMustNotRead) {
  // Nine levels of ten aliases each would expand to a billion values.
  std::string laughs = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  // a0 holds ten scalars and each later aN lists aN-1 ten times, so every line multiplies the
  // expansion by ten and passes the 1048576-value bound long before a9.
  for (int i = 1; i < 10; ++i) {
    std::string n = std::to_string(i);
    std::string prev = std::to_string(i - 1);
    laughs += "a" + n + ": &a" + n + " [*a" + prev;
    for (int j = 1; j < 10; ++j) laughs += ", *a" + prev;
    laughs += "]\n";
  }
  // One long string named again and again: few values, many bytes. Each
  // alias of the list adds its two strings and its key.
  const std::string mib(1u << 20, 'x');
  // s is 1 MiB and l names it twice; each of the eight *l in k adds 2 MiB and the case appends one
  // more *s, so aliases add about 17 MiB, past the 16777216-byte bound.
  std::string strings = "s: &s \"" + mib + "\"\nl: &l [*s, *s]\nk: [";
  for (int i = 0; i < 8; ++i) strings += "*l, ";
  // The anchored key is 1 MiB, and seventeen explicit keys name it again, adding 17 MiB against
  // the 16 MiB bound.
  std::string keys = "? &k " + mib + "\n: 1\n";
  for (int i = 0; i < 17; ++i) keys += "? *k\n";
  struct Case {
    std::string text;
    std::string error;
  };
  // Parser errors carry a 1-based line and column, while the bound errors carry no position.
  const Case cases[] = {
      {laughs, "more than 1048576 values once aliases are expanded"},
      {strings + "*s]\n", "aliases expand to more than 16777216 bytes"},
      {keys, "aliases expand to more than 16777216 bytes"},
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

TEST(YamlTest, AliasesMayAddUpToTheByteBound) {
  // Sixteen aliases of one MiB add exactly the bound; the text's own bytes
  // do not count towards it.
  std::string text = "s: &s \"" + std::string(1u << 20, 'x') + "\"\nl: [*s";
  // Together with the first *s, this loop makes sixteen aliases, 16777216 bytes in all, which is
  // exactly the bound and still accepted.
  for (int i = 1; i < 16; ++i) text += ", *s";
  text += "]\n";
  ValueTree tree;
  std::string err;
  EXPECT_TRUE(parse_yaml_tree(text, &tree, &err)) << err;
}

TEST(YamlTest, DeepFlowNestingIsRefusedBeforeTheParserLooksAhead) {
  // Each text opens at least 129 levels, one past the bound, behind a different prefix: a map
  // value, an anchor with a tag, a block sequence holding mixed flow kinds, and a comment full of
  // brackets. The pre-scan must still count the openings that follow.
  const std::string deep[] = {
      std::string(1 << 20, '['),
      "a: " + std::string(1 << 20, '{'),
      "- &x !t " + std::string(129, '['),
      "k:\n  - {a: [b, {c: " + std::string(129, '['),
      "# [[[\nkey: 'x' \n" + std::string(129, '['),
  };
  for (const std::string& text : deep) {
    auto start = std::chrono::steady_clock::now();
    ValueTree tree;
    std::string err;
    EXPECT_FALSE(parse_yaml_tree(text, &tree, &err)) << text.substr(0, 40);
    EXPECT_EQ(err, "nested more than 128 levels deep") << text.substr(0, 40);
    // Half a second is far below the time the parser would spend looking ahead through a megabyte
    // of brackets, so passing shows that the pre-scan refused the text.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << text.substr(0, 40);
  }

  // Brackets that open nothing, in quoted, plain and block scalars, in
  // comments and in tags: such documents still read.
  std::string many(200, '[');
  // Each text holds 200 brackets, more than the bound, so counting any of them as nesting would
  // refuse the text. The last case checks that a quote inside the plain scalar a'b does not open a
  // quoted scalar.
  const std::string shallow[] = {
      "a: '" + many + "'\n",
      "a: \"" + many + "\"\n",
      "{\"a\":\"" + many + "\"}",
      "a: b" + many + "\n",
      "a: b\n  " + many + "\n",
      "a: |\n  " + many + "\n  " + many + "\nb: 1\n",
      "- >\n " + many + "\n",
      "a: 1 # " + many + "\n",
      "[x, # " + many + "\n y]",
      "[!<t" + many + "> x]",
      "a: b\n  # c: " + many + "\n",
      "[a'b, '" + many + "']",
  };
  for (const std::string& text : shallow) {
    ValueTree tree;
    std::string err;
    EXPECT_TRUE(parse_yaml_tree(text, &tree, &err)) << text << "\n" << err;
  }
}

// The deepest nesting of flow collections the parser itself reports.
class FlowNesting : public YAML::EventHandler {
 public:
  // The largest number of flow collections open at once; block collections are tracked but never
  // add to it.
  int deepest = 0;

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value s) override {
    open(s);
  }
  void OnSequenceEnd() override { close(); }
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value s) override {
    open(s);
  }
  void OnMapEnd() override { close(); }

 private:
  // One entry is pushed for every collection, flow or block, so close always pops the entry that
  // matches its own open.
  void open(YAML::EmitterStyle::value style) {
    flow_.push_back(style == YAML::EmitterStyle::Flow);
    if (flow_.back()) deepest = std::max(deepest, ++depth_);
  }
  void close() {
    if (flow_.back()) --depth_;
    flow_.pop_back();
  }
  int depth_ = 0;
  // true for a flow-style collection, so close knows whether that collection added to depth_.
  std::vector<bool> flow_;
};

// The pre-scan must never count deeper than the parser nests. Random texts
// of YAML's tricky pieces, and of lines of them at random indentations:
// for every one the parser reads, the scan's depth is at most the parser's.
TEST(YamlTest, FlowDepthNeverExceedsWhatTheParserNests) {
  // Brackets are mixed with everything that can hide or reshape them: quotes, escapes, comments,
  // tags, anchors, block scalar headers, document markers, tabs and the various line breaks.
  const std::vector<std::string_view> pieces = {
      "[", "]", "{", "}", ",", ", ", ":", ": ", " ", "\n", "\n ", "\n  ", "- ", "? ", "'", "\"", "''", "\\", "#",
      " #", "a", "x y", "&x ", "*x", "!t ", "!<a[>", "!", "|", ">", "---", "...", "\r\n", "\r", "\t", "%", "-",
      "?", "k: ", "]: ", "\":", "[a]: ", "\n- ", "\n? ", ":[", ":\"", ":'", "!a\"", "&a'", "#[", "\\\n", "'\n",
      "\n#", " - ", "[[", "{{", "]]", "\n[", "a#", "'a'", "[a, b]", "{a: [", "], ", "|\n", ">-\n", "|2\n",
      "- |\n", "k: >\n", "- a: ", " \t",
  };
  // Starting inside a flow collection or after a key puts many of the pieces in flow context.
  const std::string_view starts[] = {"", "[", "{", "k: [", "- {", "a: b\nc: ["};
  // A fixed seed makes the same texts on every run, so a failing text can be reproduced.
  std::mt19937 rng(20240611);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int read = 0;
  int nested = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string text(starts[below(std::size(starts))]);
    // Odd rounds join pieces freely; even rounds build lines at random indentation, with a tab in
    // about one line in ten, to exercise block structure.
    if (round % 2) {
      for (size_t n = 1 + below(30); n > 0; --n) text += pieces[below(pieces.size())];
    } else {
      for (size_t line = 1 + below(8); line > 0; --line) {
        text += '\n' + std::string(below(7), ' ') + (below(10) ? "" : "\t");
        for (size_t n = 1 + below(5); n > 0; --n) text += pieces[below(pieces.size())];
      }
    }
    FlowNesting parser;
    try {
      std::istringstream in(text);
      YAML::Parser p(in);
      // Texts the parser refuses are skipped, and so are texts holding a second document, because
      // only single-document texts are compared.
      if (p.HandleNextDocument(parser) && p.HandleNextDocument(parser)) continue;
    } catch (const YAML::Exception&) {
      continue;
    }
    ++read;
    // The limit of 1000 is far above anything these short texts can nest, so the scan's count is
    // never cut off.
    size_t depth = yaml_flow_depth(text, 1000);
    if (depth > 0) ++nested;
    ASSERT_LE(depth, static_cast<size_t>(parser.deepest)) << text;
  }
  // These floors keep the check from passing emptily when the generated texts are mostly refused
  // or never nest.
  EXPECT_GT(read, 1000);
  EXPECT_GT(nested, 100);
}

}  // namespace
}  // namespace vrn
