// libFuzzer target: the JavaScript/TypeScript parser, the module record and
// the scope analysis on arbitrary bytes. The first byte picks the source
// type; the rest is the text. Built when VELKO_FUZZ is on; run by
// fuzz/run_fuzz.sh.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/javascript/parser.h"
#include "lang/javascript/semantic/semantic.h"
#include "lang/javascript/walker.h"

namespace {

using namespace vrn::js;

struct SpanChecker {
  uint32_t size;
  size_t nodes = 0;
  bool enter(NodeId, const Node& n, NodeId) {
    if (n.start > n.end || n.end > size) std::abort();
    ++nodes;
    return true;
  }
  void leave(NodeId, const Node&, NodeId) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  SourceType type;
  type.typescript = data[0] & 1;
  type.module = data[0] & 2;
  type.jsx = data[0] & 4;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ParseResult r = parse(text, type);
  uint32_t n = static_cast<uint32_t>(text.size());
  for (const Comment& c : r.comments)
    if (c.start > c.end || c.end > n) std::abort();
  if (r.fatal) return 0;
  SpanChecker check{n};
  walk(r.ast, r.ast.root(), check);
  for (const ImportEntry& e : r.module_record.import_entries)
    if (e.local_name.end > n || e.module_request.end > n) std::abort();
  for (const DynamicImport& d : r.module_record.dynamic_imports)
    if (d.start > d.end || d.end > n) std::abort();
  Semantic s = analyze_scopes(r.ast, type);
  for (SymbolId id = 0; id < s.symbols.size(); ++id) {
    const Symbol& sym = s.symbols[id];
    if (sym.start > sym.end || sym.end > n || sym.scope >= s.scopes.size()) std::abort();
    for (ReferenceId ref : s.references_of(id))
      if (s.references[ref].symbol != id) std::abort();
  }
  return 0;
}
