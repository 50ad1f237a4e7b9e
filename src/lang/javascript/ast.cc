/*
 * Implements the out-of-line parts of the syntax tree: kind names built from the node-kind list,
 * the text of name-bearing nodes, the side table of `d`/`e` slots, cooked-text storage and the
 * walk that collects a pattern's bindings. The `d`/`e` records stay sorted by node id because
 * nodes are added in id order, so lookups binary-search them.
 */
#include "lang/javascript/ast.h"

#include <algorithm>

#include "support/fatal.h"
#include "support/per_thread.h"

namespace vrn::js {

namespace {

// Built from the same X-macro as NodeKind, so the entry at a kind's numeric value is that kind's
// name.
constexpr std::string_view kNames[] = {
#define VRN_JS_NAME(name, slots) #name,
    VRN_JS_NODE_KINDS(VRN_JS_NAME)
#undef VRN_JS_NAME
};

}  // namespace

std::string_view kind_name(NodeKind kind) { return kNames[static_cast<size_t>(kind)]; }

std::string_view Ast::name(NodeId id) const {
  const Node& n = (*this)[id];
  // Escaped names keep the index of their cooked text in `c`.
  if (n.flags & kFlagEscaped) return cooked_[n.c];
  if (n.kind == NodeKind::kStringLiteral) {
    // A span shorter than two bytes has no quote pair to drop; for a 4-byte span `"ab"` the result
    // is the 2 bytes after the opening quote.
    if (n.end - n.start < 2) return {};
    return source_.substr(n.start + 1, n.end - n.start - 2);
  }
  return source_.substr(n.start, n.end - n.start);
}

const Ast::Extra* Ast::find_extra(NodeId id) const {
  auto it = std::lower_bound(extra_.begin(), extra_.end(), id,
                             [](const Extra& x, NodeId node) { return x.node < node; });
  return it != extra_.end() && it->node == id ? &*it : nullptr;
}

Ast::Extra& Ast::extra_of(NodeId id) {
  // Most often set right after the node's head is parsed.
  if (!extra_.empty() && extra_.back().node == id) return extra_.back();
  const Extra* x = find_extra(id);
  // Reached only for a node with no record, which is a kind without a `d`/`e` slot.
  if (!x) fatal_no_slot();
  return const_cast<Extra&>(*x);
}

void Ast::add_extra(NodeId id, NodeId d, NodeId e) { extra_.push_back({id, d, e}); }

void Ast::fatal_no_slot() { fatal("a slot set on a node kind without it"); }

void collect_bindings(const Ast& ast, NodeId pattern, std::vector<NodeId>* out) {
  // Scratch reused from call to call: the binder calls this for every
  // destructuring pattern. The walk calls nothing that comes back here.
  struct Scratch {
    std::vector<NodeId> stack;
    std::vector<NodeId> children;
  };
  Scratch& scratch = per_thread<Scratch>();
  std::vector<NodeId>& stack = scratch.stack;
  std::vector<NodeId>& children = scratch.children;
  stack.clear();
  // A pattern of 0 collects nothing.
  if (pattern) stack.push_back(pattern);
  while (!stack.empty()) {
    NodeId id = stack.back();
    stack.pop_back();
    const Node& n = ast[id];
    children.clear();
    switch (n.kind) {
      case NodeKind::kBindingIdentifier:
        out->push_back(id);
        continue;
      case NodeKind::kObjectPattern:
      case NodeKind::kArrayPattern:
        for (NodeId c = n.a; c; c = ast[c].next) children.push_back(c);
        break;
      case NodeKind::kBindingProperty:
      case NodeKind::kFormalParameter:
        children.push_back(n.b);
        break;
      case NodeKind::kAssignmentPattern:
      case NodeKind::kRestElement:
        children.push_back(n.a);
        break;
      default:
        continue;
    }
    // Children are pushed in reverse so the first child is popped first, keeping the output in
    // source order.
    for (size_t i = children.size(); i-- > 0;)
      if (children[i]) stack.push_back(children[i]);
  }
}

uint32_t Ast::add_cooked(std::string_view text) {
  cooked_.push_back(text);
  // The caller stores this index in `c` and sets kFlagEscaped.
  return static_cast<uint32_t>(cooked_.size() - 1);
}

}  // namespace vrn::js
