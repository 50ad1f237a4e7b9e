// JavaScriptLanguage::analyze: a plain script goes to analyze_module; a Vue,
// Svelte or Astro component has its script analysed in place, then adds what
// its markup uses and imports, and (Astro) the imports of its client scripts.
#include <unordered_map>

#include "lang/javascript/analyze_module.h"
#include "lang/javascript/javascript_language.h"
#include "lang/sfc/scan_template.h"
#include "lang/sfc/split_sfc.h"

namespace vrn {

namespace {

// Every occurrence of a top-level name in the markup is a reference to each
// top-level declaration of that name.
void count_template_references(const std::vector<NameUse>& template_uses, std::vector<Symbol>* symbols) {
  std::unordered_multimap<std::string_view, uint32_t> top_level;
  for (const Symbol& s : *symbols)
    if (s.has(SymbolFlags::TOP_LEVEL)) top_level.emplace(s.name, s.id);
  if (top_level.empty()) return;
  for (const NameUse& use : template_uses) {
    if (use.kind != UseKind::Identifier) continue;
    auto [from, to] = top_level.equal_range(use.name);
    for (auto it = from; it != to; ++it) ++(*symbols)[it->second].refs;
  }
}

// Astro types a component's props through the type named Props in its
// front matter, which the file itself never needs to mention: Astro's use of
// it counts as a use from the markup.
void add_astro_props_use(const std::vector<Symbol>& symbols, uint32_t file_id, std::vector<NameUse>* uses) {
  for (const Symbol& s : symbols) {
    if (s.name != "Props" || !s.has(SymbolFlags::TOP_LEVEL) ||
        (s.kind != SymbolKind::Interface && s.kind != SymbolKind::TypeAlias))
      continue;
    NameUse& use = uses->emplace_back();
    use.name = s.name;
    use.file = file_id;
    use.position = s.start;
    use.kind = UseKind::Identifier;
    return;
  }
}

}  // namespace

FileAnalysis JavaScriptLanguage::analyze(const AnalyzeInput& input) const {
  std::optional<SfcSplit> split = split_sfc(input.text, input.format);
  if (!split) return analyze_module(input, source_type_for(input.format, input.rel_path));

  AnalyzeInput script = input;
  script.text = split->text;
  bool jsx = split->lang == "tsx" || split->lang == "jsx";
  FileAnalysis result = analyze_module(script, {.typescript = true, .module = true, .jsx = jsx});
  if (result.unparsed) return result;

  LineIndex lines(input.text);
  std::vector<NameUse> template_uses;
  std::vector<std::pair<std::string, uint32_t>> markup_imports;
  scan_template(*split, input.text, input.file_id, lines, {.uses = &template_uses, .imports = &markup_imports});
  if (input.format == "svelte") {
    const size_t markup_uses = template_uses.size();
    for (const NameUse& use : result.uses) {
      if (use.kind != UseKind::Identifier) continue;
      if (std::optional<NameUse> store = svelte_store_use(use)) template_uses.push_back(std::move(*store));
    }
    for (size_t i = 0; i < markup_uses; ++i) {
      if (template_uses[i].kind != UseKind::Identifier) continue;
      if (std::optional<NameUse> store = svelte_store_use(template_uses[i])) template_uses.push_back(std::move(*store));
    }
  }
  if (input.format == "astro") add_astro_props_use(result.symbols, input.file_id, &template_uses);
  if (!template_uses.empty()) {
    count_template_references(template_uses, &result.symbols);
    result.uses.reserve(result.uses.size() + template_uses.size());
    for (NameUse& use : template_uses) result.uses.push_back(std::move(use));
  }

  auto add_bare = [&](std::string& specifier, uint32_t offset) {
    Import& im = result.imports.emplace_back();
    im.specifier = std::move(specifier);
    im.kind = ImportKind::Bare;
    im.file = input.file_id;
    im.position = lines.position(offset);
  };
  for (auto& [specifier, offset] : markup_imports) add_bare(specifier, offset);
  for (auto& [specifier, offset] : split->script_srcs) add_bare(specifier, offset);

  for (const ByteRange& region : split->extra_scripts) {
    std::optional<std::string> blanked = blank_outside(input.text, region);
    if (!blanked) continue;
    AnalyzeInput extra = input;
    extra.text = *blanked;
    FileAnalysis more = analyze_module(extra, {.typescript = true, .module = true, .jsx = false});
    if (more.unparsed) continue;
    result.dynamic = result.dynamic || more.dynamic;
    for (Import& im : more.imports) {
      im.binding.reset();  // its symbols belong to the other analysis
      result.imports.push_back(std::move(im));
    }
  }
  return result;
}

}  // namespace vrn
