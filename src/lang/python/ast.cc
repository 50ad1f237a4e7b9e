// Storage of the Python tree.
#include "lang/python/ast.h"

#include <algorithm>

#include "support/fatal.h"

namespace vrn::py {

namespace {

constexpr std::string_view kNames[] = {
#define VRN_PY_NAME(name, slots, stored) #name,
    VRN_PY_NODE_KINDS(VRN_PY_NAME)
#undef VRN_PY_NAME
};

constexpr bool has_extra(NodeKind kind) { return child_slots(kind) & (kD | kE | kF); }

}  // namespace

std::string_view kind_name(NodeKind kind) { return kNames[static_cast<size_t>(kind)]; }

Tree::Tree(std::string_view source, uint32_t max_words) : source_(source), nodes_(source.size() / 4 * 5, max_words) {
  Node none{};
  nodes_.push(&none, kMaxRecordWords);
  ++count_;
}

std::string_view Tree::name(NodeId id) const {
  const Node& n = (*this)[id];
  if (n.flags & kFlagCooked) return cooked_[n.c];
  uint32_t start = n.kind == NodeKind::kAttribute ? n.b : n.start;
  return source_.substr(start, n.end - start);
}

NodeId Tree::extra_slot(NodeId id, int i) const {
  if (!has_extra((*this)[id].kind)) return 0;
  // The binary search relies on `extra_` being in node order, which holds because ids grow with
  // each `add`; a kind with d..f slots but no record reads 0.
  auto it = std::lower_bound(extra_.begin(), extra_.end(), id, [](const Extra& x, NodeId node) { return x.node < node; });
  return it != extra_.end() && it->node == id ? it->slot[i] : 0;
}

NodeId Tree::add(const Node& n) {
  // `push` returns 0 once the arena is full, so `count_` counts only stored nodes.
  NodeId id = nodes_.push(&n, record_words(n));
  if (id) ++count_;
  return id;
}

NodeId Tree::add(const Node& n, NodeId d, NodeId e, NodeId f) {
  if (!has_extra(n.kind)) fatal("a d, e or f slot set on a Python node kind without them");
  NodeId id = add(n);
  // A node that was not stored gets no extra record, so its d, e and f read as 0.
  if (id) extra_.push_back({id, {d, e, f}});
  return id;
}

void Tree::set_extra(NodeId id, NodeId d, NodeId e, NodeId f) {
  // Nodes are added in id order, so the record is found from the back.
  for (size_t i = extra_.size(); i-- > 0;) {
    if (extra_[i].node == id) {
      extra_[i].slot[0] = d;
      extra_[i].slot[1] = e;
      extra_[i].slot[2] = f;
      return;
    }
    // Records are in ascending id order, so once an earlier node is reached no later record can
    // match.
    if (extra_[i].node < id) break;
  }
  fatal("set_extra on a Python node without d, e, f slots");
}

uint32_t Tree::add_cooked(std::string_view text) {
  // The text is copied into the tree's own arena, so the view in `cooked_` stays valid for the
  // tree's life.
  cooked_.push_back(text_.copy(text));
  return static_cast<uint32_t>(cooked_.size() - 1);
}

uint32_t Tree::add_compare_ops(const uint8_t* ops, uint32_t n) {
  uint32_t first = static_cast<uint32_t>(compare_ops_.size());
  compare_ops_.insert(compare_ops_.end(), ops, ops + n);
  return first;
}

// Rolls nodes, count, extra records and compare operators back to the sizes recorded by `mark()`;
// `cooked_` is not touched.
void Tree::truncate(Mark m) {
  nodes_.truncate(m.end);
  count_ = m.count;
  extra_.resize(m.extra);
  compare_ops_.resize(m.compare_ops);
}

size_t Tree::memory_bytes() const {
  return nodes_.bytes() + extra_.capacity() * sizeof(Extra) + compare_ops_.capacity() +
         cooked_.capacity() * sizeof(std::string_view) + text_.bytes();
}

std::string dotted_name(const Tree& tree, NodeId first) {
  std::string out;
  // Follows the `next` chain, putting a dot before every part but the first: parts `a`, `b`, `c`
  // give "a.b.c".
  for (NodeId id = first; id; id = tree[id].next) {
    if (id != first) out += '.';
    out += tree.name(id);
  }
  return out;
}

}  // namespace vrn::py
