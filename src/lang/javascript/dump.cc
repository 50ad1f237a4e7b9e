/*
 * Prints a tree by walking it once: each enter opens "(Kind", adding ":text" for the kinds that
 * carry text, and each leave closes the parenthesis. Numeric literals print their raw source text
 * instead of a name.
 */
#include "lang/javascript/dump.h"

#include "lang/javascript/walker.h"

namespace vrn::js {

namespace {

bool has_name(NodeKind k) {
  switch (k) {
    case NodeKind::kIdentifierReference:
    case NodeKind::kBindingIdentifier:
    case NodeKind::kIdentifierName:
    case NodeKind::kLabelIdentifier:
    case NodeKind::kPrivateIdentifier:
    case NodeKind::kStringLiteral:
    case NodeKind::kJsxIdentifier:
    case NodeKind::kNumericLiteral:
    case NodeKind::kTemplateElement:
    case NodeKind::kJsxText:
      return true;
    default:
      return false;
  }
}

struct Dumper {
  const Ast& ast;
  std::string out;
  bool enter(NodeId id, const Node& n, NodeId) {
    // A space separates siblings but never follows an opening parenthesis, so the output reads "(A
    // (B) (C))".
    if (!out.empty() && out.back() != '(') out.push_back(' ');
    out += '(';
    out += kind_name(n.kind);
    if (has_name(n.kind)) {
      out += ':';
      out += n.kind == NodeKind::kNumericLiteral ? ast.raw(id) : ast.name(id);
    }
    return true;
  }
  void leave(NodeId, const Node&, NodeId) { out += ')'; }
};

}  // namespace

std::string dump(const Ast& ast, NodeId root) {
  Dumper d{ast, {}};
  walk(ast, root, d);
  return d.out;
}

}  // namespace vrn::js
