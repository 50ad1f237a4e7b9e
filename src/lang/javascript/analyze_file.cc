// JavaScriptLanguage::analyze: a plain script goes to analyze_module; a Vue,
// Svelte or Astro component has its script analysed in place, then adds what
// its markup uses and imports, and (Astro) the imports of its client scripts.
#include <algorithm>
#include <bit>
#include <span>
#include <string_view>

#include "lang/javascript/analyze_module.h"
#include "lang/javascript/javascript_language.h"
#include "lang/sfc/scan_template.h"
#include "lang/sfc/split_sfc.h"
#include "support/text_hash.h"

namespace vrn {

namespace {

// The parser steps over the blanks before and after the script too, and
// over a run of spaces far faster than over blank lines. Past the first
// line break on each side, spaces tell it the same (a line ended there), so
// the other line breaks there become spaces. A token that runs on past the
// script still meets that first line break where the file has it.
void flatten_blank_lines(std::string* text, ByteRange script) {
  auto flatten = [text](size_t from, size_t to) {
    const size_t line_break = text->find_first_of("\r\n", from);
    if (line_break < to) std::fill(text->begin() + line_break + 1, text->begin() + to, ' ');
  };
  flatten(0, script.first);
  flatten(script.second, text->size());
}

// A bit for the first byte and one for the length of a name (each modulo
// 64): a name whose bits are not both among those of a set of names is none
// of them.
uint64_t first_byte_bit(std::string_view name) {
  return uint64_t{1} << (name.empty() ? 0 : static_cast<unsigned char>(name[0]) & 63);
}
uint64_t length_bit(std::string_view name) { return uint64_t{1} << (name.size() & 63); }

// Every occurrence of a top-level name in the markup is a reference to each
// top-level declaration of that name.
void count_template_references(std::span<const NameUse> template_uses, std::vector<Symbol>* symbols) {
  std::vector<uint32_t> top_level;
  uint64_t first_bytes = 0, lengths = 0;
  for (uint32_t id = 0; id < symbols->size(); ++id) {
    const Symbol& s = (*symbols)[id];
    if (!s.has(SymbolFlags::TOP_LEVEL)) continue;
    top_level.push_back(id);
    first_bytes |= first_byte_bit(s.name);
    lengths |= length_bit(s.name);
  }
  if (top_level.empty()) return;
  // Most words of a template name no declaration: the two masks turn most
  // of them away, the rest look in an open-addressing table with a slot per
  // declaration (names repeat), at most half full.
  constexpr uint32_t kFree = UINT32_MAX;
  const size_t mask = std::bit_ceil(top_level.size() * 2) - 1;
  std::vector<uint32_t> slots(mask + 1, kFree);
  for (uint32_t id : top_level) {
    size_t i = short_text_hash((*symbols)[id].name) & mask;
    while (slots[i] != kFree) i = (i + 1) & mask;
    slots[i] = id;
  }
  for (const NameUse& use : template_uses) {
    if (use.kind != UseKind::Identifier || !(first_byte_bit(use.name) & first_bytes) ||
        !(length_bit(use.name) & lengths))
      continue;
    for (size_t i = short_text_hash(use.name) & mask; slots[i] != kFree; i = (i + 1) & mask) {
      Symbol& s = (*symbols)[slots[i]];
      if (s.name == use.name) ++s.refs;
    }
  }
}

// Astro types a component's props through the type named Props in its
// front matter, which the file itself never needs to mention: Astro's use of
// it counts as a use from the markup.
void add_astro_props_use(const std::vector<Symbol>& symbols, std::vector<NameUse>* uses) {
  for (const Symbol& s : symbols) {
    if (s.name != "Props" || !s.has(SymbolFlags::TOP_LEVEL) ||
        (s.kind != SymbolKind::Interface && s.kind != SymbolKind::TypeAlias))
      continue;
    NameUse& use = uses->emplace_back();
    use.name = s.name;
    use.position = s.start;
    use.kind = UseKind::Identifier;
    return;
  }
}

}  // namespace

FileAnalysis JavaScriptLanguage::analyze(const AnalyzeInput& input) const {
  std::optional<SfcSplit> split = split_sfc(input.text, input.format);
  if (!split) return analyze_module(input, source_type_for(input.format, input.rel_path));

  flatten_blank_lines(&split->text, split->script_extent);
  AnalyzeInput script = input;
  script.text = split->text;
  bool jsx = split->lang == "tsx" || split->lang == "jsx";
  // The script text keeps the file's line breaks: one index serves both.
  LineIndex lines(input.text);
  FileAnalysis result = analyze_module(script, {.typescript = true, .module = true, .jsx = jsx}, lines);
  if (result.unparsed) return result;

  // The template uses go straight after the script's.
  std::vector<NameUse>& uses = result.uses;
  const size_t script_uses = uses.size();
  size_t markup_bytes = 0;
  for (const ByteRange& r : split->template_regions) markup_bytes += r.second - r.first;
  // A name every dozen bytes covers the markup of nine files in ten, which
  // then grow their uses once.
  uses.reserve(script_uses + markup_bytes / 12);
  std::vector<std::pair<std::string, uint32_t>> markup_imports;
  scan_template(*split, input.text, lines,
                {.uses = &uses, .imports = &markup_imports, .names = &result.names});
  if (input.format == "svelte") {
    const size_t markup_end = uses.size();
    for (size_t i = 0; i < markup_end; ++i) {
      // Most names do not start with '$': those are passed over here.
      if (uses[i].kind != UseKind::Identifier || !uses[i].name.starts_with('$')) continue;
      if (std::optional<NameUse> store = svelte_store_use(uses[i])) uses.push_back(std::move(*store));
    }
  }
  if (input.format == "astro") add_astro_props_use(result.symbols, &uses);
  if (uses.size() > script_uses)
    count_template_references(std::span<const NameUse>(uses).subspan(script_uses), &result.symbols);

  auto add_import = [&](std::string_view specifier, uint32_t offset, ImportKind kind) {
    Import& im = result.imports.emplace_back();
    im.specifier = specifier;
    im.kind = kind;
    im.position = lines.position(offset);
  };
  for (auto& [specifier, offset] : markup_imports) add_import(specifier, offset, ImportKind::Bare);
  // Astro runs a script's source on the page; a Vue component's script is
  // its source's module, whose default export is the component.
  const ImportKind src_kind = input.format == "vue" ? ImportKind::Default : ImportKind::Bare;
  for (auto& [specifier, offset] : split->script_srcs) add_import(specifier, offset, src_kind);

  for (const ByteRange& region : split->extra_scripts) {
    std::optional<std::string> blanked = blank_outside(input.text, region);
    if (!blanked) continue;
    AnalyzeInput extra = input;
    extra.text = *blanked;
    FileAnalysis more = analyze_module(extra, {.typescript = true, .module = true, .jsx = false}, lines);
    if (more.unparsed) continue;
    result.dynamic = result.dynamic || more.dynamic;
    for (Import& im : more.imports) {
      im.binding.reset();  // its symbols belong to the other analysis
      result.imports.push_back(im);
    }
    result.names.adopt(std::move(more.names));
  }
  // The markup's specifiers are strings of `split`, which goes now.
  finish_analysis(&result);
  return result;
}

}  // namespace vrn
