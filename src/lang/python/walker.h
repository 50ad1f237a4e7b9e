// Traversals of the Python tree in source order.
//
// Children of one node (the "default traversal" a visitor re-enters through
// its own dispatch):
//   for_each_child(tree, id, [&](NodeId child) { ... });
// It visits the child slots a..f in order and every member of a list slot;
// data slots are skipped.
//
// A whole subtree with enter and leave hooks:
//   struct Visitor {
//     // Called before a node's children; return false to skip them (leave is
//     // still called).
//     bool enter(NodeId id, const Node& node, NodeId parent);
//     void leave(NodeId id, const Node& node, NodeId parent);
//   };
//   walk(tree, tree.root(), visitor);
// The walk keeps its own stack, so no input depth can exhaust the call stack.
#pragma once

#include <bit>
#include <vector>

#include "lang/python/ast.h"

namespace vrn::py {

inline NodeId child_slot(const Tree& tree, NodeId id, const Node& n, unsigned slot) {
  switch (slot) {
    case 0: return n.a;
    case 1: return n.b;
    case 2: return n.c;
    case 3: return tree.d(id);
    case 4: return tree.e(id);
    default: return tree.f(id);
  }
}

template <class Fn>
void for_each_child(const Tree& tree, NodeId id, Fn&& fn) {
  const Node& n = tree[id];
  for (unsigned rest = child_slots(n.kind); rest; rest &= rest - 1) {
    unsigned slot = static_cast<unsigned>(std::countr_zero(rest));
    for (NodeId c = child_slot(tree, id, n, slot); c; c = tree[c].next) fn(c);
  }
}

template <class Visitor>
void walk(const Tree& tree, NodeId root, Visitor& visitor) {
  if (!root) return;
  struct Frame {
    NodeId node;
    NodeId cursor;  // next sibling to visit in the current slot's list
    uint8_t slot;   // next slot to open
  };
  std::vector<Frame> stack;
  stack.reserve(64);
  if (!visitor.enter(root, tree[root], 0)) {
    visitor.leave(root, tree[root], 0);
    return;
  }
  stack.push_back({root, 0, 0});
  while (!stack.empty()) {
    Frame& fr = stack.back();
    const Node& n = tree[fr.node];
    NodeId child = fr.cursor;
    if (!child) {
      for (unsigned rest = child_slots(n.kind) >> fr.slot; rest; rest = child_slots(n.kind) >> fr.slot) {
        unsigned s = fr.slot + static_cast<unsigned>(std::countr_zero(rest));
        fr.slot = static_cast<uint8_t>(s + 1);
        if (NodeId c = child_slot(tree, fr.node, n, s)) {
          child = c;
          break;
        }
      }
    }
    if (!child) {
      NodeId id = fr.node;
      stack.pop_back();
      visitor.leave(id, tree[id], stack.empty() ? 0 : stack.back().node);
      continue;
    }
    const Node& cn = tree[child];
    fr.cursor = cn.next;
    NodeId parent = fr.node;
    if (visitor.enter(child, cn, parent)) stack.push_back({child, 0, 0});
    else visitor.leave(child, cn, parent);
  }
}

}  // namespace vrn::py
