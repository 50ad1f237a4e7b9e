// A walk over a syntax tree in source order, TypeScript type syntax included.
//
//   struct Visitor {
//     // Called before a node's children; return false to skip them (leave is
//     // still called).
//     bool enter(NodeId id, const Node& node, NodeId parent);
//     void leave(NodeId id, const Node& node, NodeId parent);
//   };
//   walk(ast, ast.root(), visitor);
//
// The walk keeps its own stack, so no input depth can exhaust the call stack.
#pragma once

#include <bit>
#include <vector>

#include "lang/javascript/ast.h"

namespace vrn::js {

template <class Visitor>
void walk(const Ast& ast, NodeId root, Visitor& visitor) {
  if (!root) return;
  struct Frame {
    NodeId node;
    NodeId cursor;  // next sibling to visit in the current slot's list
    uint8_t rest;   // the kind's slots not opened yet (kA | kB ...)
  };
  std::vector<Frame> stack;
  stack.reserve(64);
  if (visitor.enter(root, ast[root], 0)) {
    stack.push_back({root, 0, child_slots(ast[root].kind)});
  } else {
    visitor.leave(root, ast[root], 0);
    return;
  }
  while (!stack.empty()) {
    Frame& f = stack.back();
    NodeId child = f.cursor;
    if (!child) {
      // Open the used slots not opened yet, in order, until one holds a node.
      while (f.rest) {
        const unsigned s = static_cast<unsigned>(std::countr_zero(f.rest));
        f.rest = static_cast<uint8_t>(f.rest & (f.rest - 1));
        const Node& n = ast[f.node];
        NodeId c = s == 0 ? n.a : s == 1 ? n.b : s == 2 ? n.c : s == 3 ? ast.d(f.node) : ast.e(f.node);
        if (c) {
          child = c;
          break;
        }
      }
    }
    if (!child) {
      NodeId id = f.node;
      stack.pop_back();
      visitor.leave(id, ast[id], stack.empty() ? 0 : stack.back().node);
      continue;
    }
    const Node& cn = ast[child];
    f.cursor = cn.next;
    NodeId parent = f.node;
    if (visitor.enter(child, cn, parent)) stack.push_back({child, 0, child_slots(cn.kind)});
    else visitor.leave(child, cn, parent);
  }
}

}  // namespace vrn::js
