// The syntax tree of one Python module (or of one string annotation).
//
// How to use it
// -------------
//   ParseResult r = py::parse_module(text);          // parser.h
//   if (!r.ok) { /* r.error: the first syntax error; no tree */ }
//   const Tree& t = r.tree;
//   for (NodeId s = t[t.root()].a; s; s = t[s].next) { ... }   // module body
//
// * Every node is a `Node` stored in the file's `Tree` and named by a `NodeId`
//   (0 = no node). Read it with `tree[id]`. Ids are not dense (a node takes
//   16 to 28 bytes, as many as its kind's slots need).
// * `Node::start`/`Node::end` are byte offsets into the file's text (end
//   exclusive) and equal CPython's lineno/col_offset/end_lineno/
//   end_col_offset for the nodes CPython has (statements start at their
//   keyword, a decorated `def` or `class` at `def`/`async`/`class`, not at the
//   first decorator).
// * A node has up to six slots `a`..`f`, in source order. A child slot holds
//   one node or the head of a list; list members are chained through
//   `Node::next` (0 ends the list):
//       for (NodeId c = n.a; c; c = tree[c].next) ...
//   The slots of each kind are documented at the kind below; slots not
//   named there are not stored: never read them. Slots `a`..`c` are fields
//   of `Node`; `d`..`f` (defs, classes, `for`, `try`) are read with
//   `tree.d(id)`, `tree.e(id)`, `tree.f(id)`. Slots marked "(data)" hold a
//   number, not a node; the traversal (walker.h) skips them.
// * Names. kName (an identifier used as an expression) and kIdentifier (a
//   name that is not an expression: of a def, class, parameter, keyword
//   argument, type parameter or capture pattern, an import part, an `as`
//   name, a global) give their text with `tree.name(id)`; an attribute
//   gives its attribute name with `tree.name(id)` and its start offset with
//   `tree.attr_start(id)`. Names are NFKC-normalised as CPython does
//   (`ﬁle` is `file`); the view points into the source unless normalising
//   changed it.
// * Expression context (CPython's Load/Store/Del) sits in `Node::op` of
//   kName, kAttribute, kSubscript, kStarred, kList and kTuple (`Ctx`).
// * Strings. An implicitly concatenated literal is one node spanning all its
//   parts: kString (plain and bytes parts), kJoinedStr (at least one f-string
//   part) or kTemplateStr (t-strings). Parts are not stored; string_parts()
//   (strings.h) lists them from the source, string_value() gives the joined
//   value of a kString, parse_string_part() (parser.h) parses one part's
//   content as an expression.
// * Statements, expressions and the rest: is_statement() / is_expression()
//   tell them apart; everything else (kIdentifier, kParameter, kKeyword,
//   kAlias, kWithItem, kExceptHandler, kComprehension, kMatchCase, kTypeParam,
//   patterns, kFormattedValue...) is a helper node that the traversal visits
//   like any other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lang/arena.h"

namespace vrn::py {

using NodeId = uint32_t;

// Slot masks: which of a..f hold children (data slots are not in the mask).
enum : uint8_t { kA = 1, kB = 2, kC = 4, kD = 8, kE = 16, kF = 32 };

// X(Kind, child slot mask, stored slots)  // slots: meaning, in source order
#define VRN_PY_NODE_KINDS(X)                                                                          \
  X(Invalid, 0, 0)                                                                                    \
  X(Module, kA, 1)                      /* a: statement list */                                       \
  /* ---- statements ---- */                                                                         \
  /* a: decorator expression list, b: kIdentifier, c: kTypeParam list, d: kParameter list,         */ \
  /* e: return annotation or 0, f: body; kFlagAsync                                                */ \
  X(FunctionDef, kA | kB | kC | kD | kE | kF, 6)                                                      \
  /* a: decorator expression list, b: kIdentifier, c: kTypeParam list, d: bases and kKeyword        */ \
  /* list (source order), e: body                                                                  */ \
  X(ClassDef, kA | kB | kC | kD | kE, 5)                                                              \
  X(Return, kA, 1)                      /* a: value or 0 */                                           \
  X(Delete, kA, 1)                      /* a: target list (op of each: kDel) */                       \
  X(Assign, kA | kB, 2)                 /* a: target list (t1 = t2 = value), b: value */              \
  X(AugAssign, kA | kB, 2)              /* op: BinOp; a: target, b: value */                          \
  /* a: target, b: annotation, c: value or 0; kFlagSimple: the target is a bare name, no parens */    \
  X(AnnAssign, kA | kB | kC, 3)                                                                       \
  X(TypeAlias, kA | kB | kC, 3)         /* a: kName (store), b: kTypeParam list, c: value */          \
  /* a: target, b: iterable, c: body, d: else body; kFlagAsync */                                     \
  X(For, kA | kB | kC | kD, 4)                                                                        \
  X(While, kA | kB | kC, 3)             /* a: test, b: body, c: else body */                          \
  X(If, kA | kB | kC, 3)                /* a: test, b: body, c: else body (an elif: one kIf) */       \
  X(With, kA | kB, 2)                   /* a: kWithItem list, b: body; kFlagAsync */                  \
  X(Match, kA | kB, 2)                  /* a: subject, b: kMatchCase list */                          \
  X(Raise, kA | kB, 2)                  /* a: exception or 0, b: cause or 0 */                        \
  /* a: body, b: kExceptHandler list, c: else body, d: finally body; kFlagStar for except* */         \
  X(Try, kA | kB | kC | kD, 4)                                                                        \
  X(Assert, kA | kB, 2)                 /* a: test, b: message or 0 */                                \
  X(Import, kA, 1)                      /* a: kAlias list */                                          \
  /* a: the module's kIdentifier parts or 0, b: kAlias list, c (data): level (leading dots) */        \
  X(ImportFrom, kA | kB, 3)                                                                           \
  X(Global, kA, 1)                      /* a: kIdentifier list */                                     \
  X(Nonlocal, kA, 1)                    /* a: kIdentifier list */                                     \
  X(Expr, kA, 1)                        /* a: expression */                                           \
  X(Pass, 0, 0)                                                                                       \
  X(Break, 0, 0)                                                                                      \
  X(Continue, 0, 0)                                                                                   \
  /* ---- expressions ---- */                                                                        \
  X(BoolOp, kA, 1)                      /* op: BoolOpKind; a: operand list (two or more) */           \
  X(NamedExpr, kA | kB, 2)              /* a: kName (store), b: value */                              \
  X(BinOp, kA | kB, 2)                  /* op: BinOpKind; a: left, b: right */                        \
  X(UnaryOp, kA, 1)                     /* op: UnaryOpKind; a: operand */                             \
  X(Lambda, kA | kB, 2)                 /* a: kParameter list, b: body */                             \
  X(IfExp, kA | kB | kC, 3)             /* a: body, b: test, c: else value */                         \
  /* a: list of entries: a key then its value, or one kDictUnpack for `**x` */                        \
  X(Dict, kA, 1)                                                                                      \
  X(DictUnpack, kA, 1)                  /* a: value (`**value` in a dict display) */                  \
  X(Set, kA, 1)                         /* a: element list */                                         \
  X(ListComp, kA | kB, 2)               /* a: element, b: kComprehension list */                      \
  X(SetComp, kA | kB, 2)                /* a: element, b: kComprehension list */                      \
  X(DictComp, kA | kB | kC, 3)          /* a: key, b: value, c: kComprehension list */                \
  X(GeneratorExp, kA | kB, 2)           /* a: element, b: kComprehension list */                      \
  X(Await, kA, 1)                       /* a: value */                                                \
  X(Yield, kA, 1)                       /* a: value or 0 */                                           \
  X(YieldFrom, kA, 1)                   /* a: value */                                                \
  /* a: operand list (left first), c (data): index of the operators (Tree::compare_op) */             \
  X(Compare, kA, 3)                                                                                   \
  /* a: callee, b: argument list: expressions, kStarred and kKeyword in source order */               \
  X(Call, kA | kB, 2)                                                                                 \
  /* a: value, b: format spec (kJoinedStr) or 0; op: conversion ('r', 's', 'a' or 0);              */ \
  /* kFlagDebug for `{x=}`                                                                          */ \
  X(FormattedValue, kA | kB, 2)                                                                       \
  X(Interpolation, kA | kB, 2)          /* as kFormattedValue, in a t-string */                       \
  X(JoinedStr, kA, 1)                   /* a: kFormattedValue list (the literal text is not kept) */  \
  X(TemplateStr, kA, 1)                 /* a: kInterpolation list */                                  \
  X(String, 0, 0)                       /* kFlagBytes for bytes */                                    \
  X(Number, 0, 0)                       /* op: NumberKind */                                          \
  X(Constant, 0, 0)                     /* op: ConstantKind (None, True, False, ...) */               \
  /* a: value, b (data): start of the attribute name; op: Ctx; the name: Tree::name */                \
  X(Attribute, kA, 2)                                                                                 \
  X(Subscript, kA | kB, 2)              /* a: value, b: key (kTuple for a[1, 2]); op: Ctx */          \
  X(Starred, kA, 1)                     /* a: value; op: Ctx */                                       \
  X(Name, 0, 0)                         /* op: Ctx; the text: Tree::name */                           \
  X(List, kA, 1)                        /* a: element list; op: Ctx */                                \
  /* a: element list; op: Ctx; kFlagParenthesized: the span includes the parentheses */             \
  X(Tuple, kA, 1)                                                                                     \
  X(Slice, kA | kB | kC, 3)             /* a: lower or 0, b: upper or 0, c: step or 0 */              \
  /* ---- helpers ---- */                                                                            \
  X(Identifier, 0, 0)                   /* a name that is not an expression; Tree::name */            \
  /* a: kIdentifier, b: annotation or 0, c: default or 0; op: ParamKind */                            \
  X(Parameter, kA | kB | kC, 3)                                                                       \
  /* a: kIdentifier or 0 (for **value), b: value; the span: CPython's keyword */                      \
  X(Keyword, kA | kB, 2)                                                                              \
  /* a: the dotted name's kIdentifier parts (or one "*"), b: the `as` kIdentifier or 0 */             \
  X(Alias, kA | kB, 2)                                                                                \
  X(WithItem, kA | kB, 2)               /* a: context expression, b: `as` target or 0 */              \
  X(ExceptHandler, kA | kB | kC, 3)     /* a: type or 0, b: `as` kIdentifier or 0, c: body */         \
  X(Comprehension, kA | kB | kC, 3)     /* a: target, b: iterable, c: condition list; kFlagAsync */   \
  X(MatchCase, kA | kB | kC, 3)         /* a: pattern, b: guard or 0, c: body */                      \
  /* a: kIdentifier, b: bound or 0, c: default or 0; op: TypeParamKind */                             \
  X(TypeParam, kA | kB | kC, 3)                                                                       \
  /* ---- patterns (match statements) ---- */                                                        \
  X(MatchValue, kA, 1)                  /* a: value expression */                                     \
  X(MatchSingleton, 0, 0)               /* op: ConstantKind (None, True, False) */                    \
  X(MatchSequence, kA, 1)               /* a: pattern list */                                         \
  /* a: list of a key expression then its pattern, b: `**rest` kIdentifier or 0 */                    \
  X(MatchMapping, kA | kB, 2)                                                                         \
  /* a: class expression, b: positional pattern list, c: kMatchKeyword list */                        \
  X(MatchClass, kA | kB | kC, 3)                                                                      \
  X(MatchKeyword, kA | kB, 2)           /* a: kIdentifier, b: pattern */                              \
  X(MatchStar, kA, 1)                   /* a: kIdentifier or 0 (`*_`) */                              \
  X(MatchAs, kA | kB, 2)                /* a: pattern or 0, b: kIdentifier or 0 (`_`) */              \
  X(MatchOr, kA, 1)                     /* a: pattern list */

enum class NodeKind : uint8_t {
#define VRN_PY_ENUM(name, slots, stored) k##name,
  VRN_PY_NODE_KINDS(VRN_PY_ENUM)
#undef VRN_PY_ENUM
      kCount
};

// Flag bits of Node::flags (each kind uses the ones listed at it).
enum : uint16_t {
  kFlagAsync = 1 << 0,
  kFlagStar = 1 << 1,           // try ... except*
  kFlagSimple = 1 << 2,         // annotated assignment to a bare name
  kFlagParenthesized = 1 << 3,  // any expression written in parentheses (only a tuple's span holds them)
  kFlagBytes = 1 << 4,          // a bytes literal
  kFlagDebug = 1 << 5,          // f"{x=}"
  kFlagCooked = 1 << 15,        // the name differs from its source text (Tree::name)
};

enum class Ctx : uint8_t { kLoad, kStore, kDel };
enum class BoolOpKind : uint8_t { kAnd, kOr };
enum class BinOpKind : uint8_t {
  kAdd, kSub, kMult, kMatMult, kDiv, kMod, kPow, kLShift, kRShift, kBitOr, kBitXor, kBitAnd, kFloorDiv
};
enum class UnaryOpKind : uint8_t { kInvert, kNot, kUAdd, kUSub };
enum class CmpOpKind : uint8_t { kEq, kNotEq, kLt, kLtE, kGt, kGtE, kIs, kIsNot, kIn, kNotIn };
enum class NumberKind : uint8_t { kInt, kFloat, kImaginary };
enum class ConstantKind : uint8_t { kNone, kTrue, kFalse, kEllipsis };
enum class ParamKind : uint8_t {
  kPositionalOnly,  // before `/`
  kPositional,      // ordinary
  kVarArgs,         // *args
  kKeywordOnly,     // after `*` or `*args`
  kVarKeywords,     // **kwargs
};
enum class TypeParamKind : uint8_t { kTypeVar, kTypeVarTuple, kParamSpec };

// Trivially constructible so that arena chunks need no initialisation; value-
// initialise (`Node{}`) for a zeroed node.
struct Node {
  NodeKind kind;
  uint8_t op;
  uint16_t flags;
  uint32_t start;
  uint32_t end;
  NodeId next;
  NodeId a, b, c;
};
static_assert(sizeof(Node) == 28);
static_assert(std::is_trivially_default_constructible_v<Node>);

std::string_view kind_name(NodeKind kind);

inline constexpr uint8_t kChildSlots[] = {
#define VRN_PY_SLOTS(name, slots, stored) static_cast<uint8_t>(slots),
    VRN_PY_NODE_KINDS(VRN_PY_SLOTS)
#undef VRN_PY_SLOTS
};
static_assert(std::size(kChildSlots) == static_cast<size_t>(NodeKind::kCount));
constexpr uint8_t child_slots(NodeKind kind) { return kChildSlots[static_cast<size_t>(kind)]; }

// The 32-bit words a node of each kind takes: the four before `a`, then the
// slots `a`..`c` it stores.
inline constexpr uint8_t kRecordWords[] = {
#define VRN_PY_WORDS(name, slots, stored) static_cast<uint8_t>(4 + ((stored) < 3 ? (stored) : 3)),
    VRN_PY_NODE_KINDS(VRN_PY_WORDS)
#undef VRN_PY_WORDS
};
inline constexpr uint32_t kMaxRecordWords = sizeof(Node) / 4;
// A name with cooked text keeps its index in `c`.
constexpr uint32_t record_words(const Node& n) {
  return (n.flags & kFlagCooked) ? kMaxRecordWords : kRecordWords[static_cast<size_t>(n.kind)];
}

constexpr bool is_statement(NodeKind k) { return k >= NodeKind::kFunctionDef && k <= NodeKind::kContinue; }
constexpr bool is_expression(NodeKind k) { return k >= NodeKind::kBoolOp && k <= NodeKind::kSlice; }
constexpr bool is_pattern(NodeKind k) { return k >= NodeKind::kMatchValue && k <= NodeKind::kMatchOr; }

class Tree {
 public:
  // Dense code has about one node of five words per four bytes: that sizes
  // the chunks. Node 0 has all its slots (0), so reading any of them is safe.
  // The tree holds at most `max_words` 32-bit words (see full()).
  explicit Tree(std::string_view source = {}, uint32_t max_words = UINT32_MAX);
  Tree(Tree&&) = default;
  Tree& operator=(Tree&&) = default;

  const Node& operator[](NodeId id) const { return *reinterpret_cast<const Node*>(nodes_[id]); }
  // The kModule node (parse_module) or the expression (parse_string_part).
  NodeId root() const { return root_; }
  std::string_view source() const { return source_; }
  // The number of nodes (node 0 included).
  uint32_t size() const { return count_; }
  // No room was left for a node: it was not stored and got the id 0 (sticky).
  bool full() const { return nodes_.full(); }

  // The source text of a node's span.
  std::string_view raw(NodeId id) const {
    const Node& n = (*this)[id];
    return source_.substr(n.start, n.end - n.start);
  }
  // The text of a kName or kIdentifier, or the attribute name of a
  // kAttribute.
  std::string_view name(NodeId id) const;
  // The start offset of a kAttribute's name.
  uint32_t attr_start(NodeId id) const { return (*this)[id].b; }
  // The number of leading dots of a kImportFrom.
  uint32_t level(NodeId id) const { return (*this)[id].c; }
  // The i-th operator of a kCompare (between operand i and i + 1).
  CmpOpKind compare_op(NodeId id, uint32_t i) const {
    return static_cast<CmpOpKind>(compare_ops_[(*this)[id].c + i]);
  }

  // The `d`, `e` and `f` slots (0 for a kind without them).
  NodeId d(NodeId id) const { return extra_slot(id, 0); }
  NodeId e(NodeId id) const { return extra_slot(id, 1); }
  NodeId f(NodeId id) const { return extra_slot(id, 2); }

  size_t memory_bytes() const;

  // ---- building (parser only) ----
  // The new node's id, or 0 (nothing stored) once the tree is full.
  NodeId add(const Node& n);
  NodeId add(const Node& n, NodeId d, NodeId e, NodeId f);
  void set_extra(NodeId id, NodeId d, NodeId e, NodeId f);
  Node& at(NodeId id) { return *reinterpret_cast<Node*>(nodes_[id]); }
  uint32_t add_cooked(std::string_view text);
  uint32_t add_compare_ops(const uint8_t* ops, uint32_t n);
  void set_root(NodeId id) { root_ = id; }
  TextArena& text_arena() { return text_; }
  struct Mark {
    NodeId end;
    uint32_t count;
    uint32_t extra;
    uint32_t compare_ops;
  };
  Mark mark() const {
    return {nodes_.end(), count_, static_cast<uint32_t>(extra_.size()), static_cast<uint32_t>(compare_ops_.size())};
  }
  void truncate(Mark m);

 private:
  struct Extra {
    NodeId node;
    NodeId slot[3];
  };
  NodeId extra_slot(NodeId id, int i) const;

  std::string_view source_;
  RecordArray<kMaxRecordWords> nodes_;
  uint32_t count_ = 0;
  std::vector<Extra> extra_;  // in node order
  std::vector<uint8_t> compare_ops_;
  std::vector<std::string_view> cooked_;
  TextArena text_;
  NodeId root_ = 0;
};

// The parts of a dotted name given as a kIdentifier list, joined by ".".
std::string dotted_name(const Tree& tree, NodeId first);

}  // namespace vrn::py
