// JavaScriptLanguage::analyze: a plain script goes to analyze_module; a Vue,
// Svelte or Astro component has its script analysed in place, then adds what
// its markup uses and imports, and (Astro) the imports of its client scripts.
#include <algorithm>
#include <span>

#include "lang/javascript/analyze_module.h"
#include "lang/javascript/javascript_language.h"
#include "lang/sfc/scan_template.h"
#include "lang/sfc/split_sfc.h"

namespace vrn {

namespace {

// Every occurrence of a top-level name in the markup is a reference to each
// top-level declaration of that name.
void count_template_references(std::span<const NameUse> template_uses, std::vector<Symbol>* symbols) {
  std::vector<std::pair<std::string_view, uint32_t>> top_level;
  for (const Symbol& s : *symbols)
    if (s.has(SymbolFlags::TOP_LEVEL)) top_level.emplace_back(s.name, s.id);
  if (top_level.empty()) return;
  std::sort(top_level.begin(), top_level.end());
  for (const NameUse& use : template_uses) {
    if (use.kind != UseKind::Identifier) continue;
    auto it = std::lower_bound(top_level.begin(), top_level.end(), std::pair<std::string_view, uint32_t>(use.name, 0));
    for (; it != top_level.end() && it->first == use.name; ++it) ++(*symbols)[it->second].refs;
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
  // The script text keeps the file's line breaks: one index serves both.
  LineIndex lines(input.text);
  FileAnalysis result = analyze_module(script, {.typescript = true, .module = true, .jsx = jsx}, lines, input.text);
  if (result.unparsed) return result;

  // The template uses go straight after the script's.
  std::vector<NameUse>& uses = result.uses;
  const size_t script_uses = uses.size();
  size_t markup_bytes = 0;
  for (const ByteRange& r : split->template_regions) markup_bytes += r.second - r.first;
  uses.reserve(script_uses + markup_bytes / 24);  // about one name per line of markup
  std::vector<std::pair<std::string, uint32_t>> markup_imports;
  scan_template(*split, input.text, input.file_id, lines,
                {.uses = &uses, .imports = &markup_imports, .names = &result.names});
  if (input.format == "svelte") {
    const size_t markup_end = uses.size();
    for (size_t i = 0; i < markup_end; ++i) {
      if (uses[i].kind != UseKind::Identifier) continue;
      if (std::optional<NameUse> store = svelte_store_use(uses[i])) uses.push_back(std::move(*store));
    }
  }
  if (input.format == "astro") add_astro_props_use(result.symbols, input.file_id, &uses);
  if (uses.size() > script_uses)
    count_template_references(std::span<const NameUse>(uses).subspan(script_uses), &result.symbols);

  auto add_bare = [&](std::string_view specifier, uint32_t offset) {
    Import& im = result.imports.emplace_back();
    im.specifier = specifier;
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
    FileAnalysis more = analyze_module(extra, {.typescript = true, .module = true, .jsx = false}, lines, input.text);
    if (more.unparsed) continue;
    result.dynamic = result.dynamic || more.dynamic;
    for (Import& im : more.imports) {
      im.binding.reset();  // its symbols belong to the other analysis
      result.imports.push_back(im);
    }
    result.names.adopt(std::move(more.names));
  }
  // The markup's specifiers are strings of `split`, which goes now.
  finish_analysis(&result, input.text);
  return result;
}

}  // namespace vrn
