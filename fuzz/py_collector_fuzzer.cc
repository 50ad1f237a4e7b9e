// libFuzzer target: the whole analysis of one Python file (parse, the
// __all__ pre-pass, the collector walk, reference counts) on arbitrary
// UTF-8 text, checking the invariants the module graph relies on. The
// first byte picks the file name (a package's __init__.py or a module);
// the rest is the text. Built when VELKO_FUZZ is on; run by
// fuzz/run_py_fuzz.sh analysis.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lang/python/collector.h"
#include "support/utf8.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void check_position(const vrn::Position& p, size_t size) {
  check(p.offset <= size && p.line >= 1 && p.column <= p.offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rel_path = data[0] & 1 ? "pkg/__init__.py" : "pkg/mod.py";
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Files that are not UTF-8 never reach the analysis.
  if (!vrn::is_valid_utf8(text)) return 0;
  const vrn::FileAnalysis a = vrn::analyze_python(vrn::AnalyzeInput{"python", rel_path, text, 3});
  if (a.unparsed) {
    check(a.symbols.empty() && a.imports.empty() && a.uses.empty() && !a.dynamic);
    return 0;
  }
  const size_t n = a.symbols.size();
  for (size_t i = 0; i < n; ++i) {
    const vrn::Symbol& s = a.symbols[i];
    check(!s.name.empty());
    check(!s.parent || *s.parent < i);
    check_position(s.start, text.size());
    check_position(s.end, text.size());
    check(s.lines() >= 1 && (s.flags & 0xF000) == 0);
  }
  for (const vrn::Import& imp : a.imports) {
    check(!imp.binding || *imp.binding < n);
    check(imp.position.line >= 1 && imp.position.column <= text.size());
  }
  for (const vrn::NameUse& u : a.uses) {
    check(!u.enclosing || *u.enclosing < n);
    if (u.kind == vrn::UseKind::StringLiteral) {
      check(u.position == vrn::LinePosition{});
    } else {
      check(u.position.line >= 1 && u.position.column <= text.size());
    }
  }
  return 0;
}
