#include "lang/javascript/ast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrn::js {
namespace {

struct Made {
  NodeId id;
  Node node;
  NodeId d, e;
};

// A node of a kind with the given slots, every slot the kind has set.
Made make(Ast& ast, NodeKind kind, uint32_t n) {
  uint8_t slots = child_slots(kind);
  Node node{};
  node.kind = kind;
  node.op = static_cast<uint8_t>(n);
  node.start = n;
  node.end = n + 1;
  node.next = n + 2;
  if (slots & kA) node.a = n + 3;
  if (slots & kB) node.b = n + 4;
  if (slots & kC) node.c = n + 5;
  NodeId d = (slots & kD) ? n + 6 : 0;
  NodeId e = (slots & kE) ? n + 7 : 0;
  return {ast.add(node, d, e), node, d, e};
}

void expect_intact(const Ast& ast, const Made& m) {
  const Node& n = ast[m.id];
  uint8_t slots = child_slots(m.node.kind);
  EXPECT_EQ(n.kind, m.node.kind);
  EXPECT_EQ(n.op, m.node.op);
  EXPECT_EQ(n.start, m.node.start);
  EXPECT_EQ(n.end, m.node.end);
  EXPECT_EQ(n.next, m.node.next);
  if (slots & kA) {
    EXPECT_EQ(n.a, m.node.a);
  }
  if (slots & kB) {
    EXPECT_EQ(n.b, m.node.b);
  }
  if (slots & kC) {
    EXPECT_EQ(n.c, m.node.c);
  }
  EXPECT_EQ(ast.d(m.id), m.d);
  EXPECT_EQ(ast.e(m.id), m.e);
}

// Records of every size, over many chunks, read back whole; truncation drops
// the records after the mark (their d and e slots included) and the space is
// used again.
TEST(Ast, RecordsOfEverySizeSurviveChunksAndTruncation) {
  const NodeKind kinds[] = {NodeKind::kIdentifierReference, NodeKind::kExpressionStatement,
                            NodeKind::kBinaryExpression,    NodeKind::kConditionalExpression,
                            NodeKind::kFunctionExpression,  NodeKind::kArrowFunction,
                            NodeKind::kTSFunctionType,      NodeKind::kObjectExpression};
  std::string source(3000, 'x');  // small chunks: many boundaries
  Ast ast(source);
  std::vector<Made> made;
  for (uint32_t i = 0; i < 5000; ++i) made.push_back(make(ast, kinds[i % std::size(kinds)], i * 10));
  for (size_t i = 1; i < made.size(); ++i) ASSERT_GT(made[i].id, made[i - 1].id);
  EXPECT_EQ(ast.size(), 5001u);
  for (const Made& m : made) expect_intact(ast, m);

  Ast::Mark mark = ast.mark();
  std::vector<Made> dropped;
  for (uint32_t i = 0; i < 300; ++i) dropped.push_back(make(ast, NodeKind::kFunctionDeclaration, 100000 + i));
  ast.truncate(mark);
  EXPECT_EQ(ast.size(), 5001u);
  EXPECT_EQ(ast.e(dropped.back().id), 0u);
  for (uint32_t i = 0; i < 300; ++i) made.push_back(make(ast, kinds[i % std::size(kinds)], 200000 + i * 10));
  EXPECT_EQ(made[5000].id, dropped[0].id);
  for (const Made& m : made) expect_intact(ast, m);
}

// Ids never wrap: past its word budget a tree stores nothing more, hands
// out 0 and says it is full, while what it holds stays intact.
TEST(Ast, FullTreeStoresNothingMore) {
  Ast ast({}, 1000);  // chunks of 256 words: three fit, a fourth would end at 1024
  std::vector<Made> made;
  while (!ast.full()) {
    Made m = make(ast, NodeKind::kBinaryExpression, static_cast<uint32_t>(made.size()) * 10);
    if (m.id == 0) break;
    ASSERT_LT(m.id, 768u);
    made.push_back(m);
  }
  EXPECT_TRUE(ast.full());
  EXPECT_GT(made.size(), 100u);
  EXPECT_EQ(make(ast, NodeKind::kBinaryExpression, 7).id, 0u);
  EXPECT_TRUE(ast.full());
  for (const Made& m : made) expect_intact(ast, m);
  EXPECT_EQ(ast[0].kind, Node{}.kind);
  EXPECT_EQ(ast[0].a, 0u);
}

TEST(Ast, SetSlotsBesideTheNode) {
  Ast ast("function f() {}");
  Made fn = make(ast, NodeKind::kFunctionDeclaration, 0);
  Made later = make(ast, NodeKind::kArrowFunction, 50);
  ast.set_d(fn.id, 77);
  ast.set_e(fn.id, 78);
  ast.set_e(later.id, 79);
  EXPECT_EQ(ast.d(fn.id), 77u);
  EXPECT_EQ(ast.e(fn.id), 78u);
  EXPECT_EQ(ast.d(later.id), later.d);
  EXPECT_EQ(ast.e(later.id), 79u);
}

TEST(Ast, CookedNameKeepsItsText) {
  std::string source = "\\u0061bc";
  Ast ast(source);
  Node n{};
  n.kind = NodeKind::kIdentifierReference;
  n.flags = kFlagEscaped;
  n.end = static_cast<uint32_t>(source.size());
  n.c = ast.add_cooked("abc");
  NodeId cooked = ast.add_name(n);
  Node plain{};
  plain.kind = NodeKind::kIdentifierReference;
  plain.end = 2;
  NodeId after = ast.add_name(plain);
  EXPECT_EQ(ast.name(cooked), "abc");
  EXPECT_EQ(ast.name(after), "\\u");
}

}  // namespace
}  // namespace vrn::js
