// libFuzzer target: the Python parser on arbitrary bytes, then the string
// operations on what it accepts. Built when VELKO_FUZZ is on; run by
// fuzz/run_py_fuzz.sh.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lang/python/parser.h"
#include "lang/python/strings.h"
#include "lang/python/walker.h"

namespace {

using namespace vrn::py;

// Visitor for the walk: it aborts when a node's span is reversed or runs past the input. For each
// string node, every part must sit inside the node with ordered content bounds, and a part that
// parses on its own is walked by a nested Checker, so strings inside strings get the same checks.
struct Checker {
  const Tree& tree;
  uint32_t size;
  std::string value;
  bool enter(NodeId id, const Node& n, NodeId) {
    if (n.start > n.end || n.end > size) std::abort();
    if (n.kind == NodeKind::kString || n.kind == NodeKind::kJoinedStr || n.kind == NodeKind::kTemplateStr) {
      for (const StringPart& part : string_parts(tree, id)) {
        if (part.start < n.start || part.end > n.end || part.content_start > part.content_end) std::abort();
        ParseResult a = parse_string_part(tree.source(), part);
        if (a.ok) {
          // The nested tree is bounded by the same input size as the outer one.
          Checker inner{a.tree, size, {}};
          walk(a.tree, a.tree.root(), inner);
        }
      }
      // `value` is reused scratch across nodes; only that the call completes is checked, not its
      // result.
      string_value(tree, id, &value);
    }
    return true;
  }
  void leave(NodeId, const Node&, NodeId) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseResult r = parse_module(text);
  if (!r.ok) {
    // A rejected input may report an offset equal to size (the end), but not past it.
    if (r.error.offset > size) std::abort();
    return 0;
  }
  Checker check{r.tree, static_cast<uint32_t>(size), {}};
  walk(r.tree, r.tree.root(), check);
  return 0;
}
