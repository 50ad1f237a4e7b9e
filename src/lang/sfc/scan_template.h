// The names and relative import() specifiers that component markup
// mentions, and Svelte store references. A byte scanner, not a parser: it
// steps over whatever it does not recognise, never fails and never reads
// past the region it walks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finder/line_index.h"
#include "lang/records.h"
#include "lang/sfc/split_sfc.h"

namespace vrn {

// Words that never name a prop or a directive's argument, nor, but for
// TEMPLATE_BLOCK_WORDS, a declaration in a template expression.
inline constexpr std::string_view TEMPLATE_KEYWORDS[] = {
    "true",   "false",   "null",       "undefined", "this",   "if",       "else",    "in",
    "of",     "for",     "return",     "new",       "typeof", "instanceof", "void",  "delete",
    "await",  "async",   "function",   "const",     "let",    "var",      "class",   "extends",
    "super",  "try",     "catch",      "finally",   "throw",  "switch",   "case",    "default",
    "break",  "continue", "do",        "while",     "yield",  "import",   "export",  "from",
    "as",     "then",    "each",       "key",       "snippet", "render",  "html",    "debug",
};

// Keywords that are template syntax only where a block puts them: Svelte's
// block and tag words («{#each ...}», «{@html ...}») and the words of a
// block header («{#each xs as x}», «{#await p then v}», «v-for="x of xs"»).
// In an expression anywhere else they are names like any other («{html}»,
// «:key="key"»).
inline constexpr std::string_view TEMPLATE_BLOCK_WORDS[] = {
    "of", "as", "then", "each", "key", "snippet", "render", "html", "debug",
};

// Attribute names (ASCII lower-cased) that are plain HTML, not props.
inline constexpr std::string_view PLAIN_HTML_ATTRIBUTES[] = {
    "class",   "id",       "style",   "href",     "src",       "alt",          "rel",
    "target",  "role",     "tabindex", "xmlns",   "charset",   "content",      "method",
    "action",  "for",      "colspan", "rowspan",  "viewbox",   "fill",         "stroke",
    "srcset",  "sizes",    "loading", "decoding", "autocomplete", "enctype",   "novalidate",
    "download", "hreflang", "media",  "integrity", "crossorigin", "referrerpolicy",
};

// Svelte's runes: `$`-names that are no store reads.
inline constexpr std::string_view SVELTE_RUNES[] = {
    "$host", "$state", "$props", "$effect", "$derived", "$inspect", "$bindable",
};

// What one walk of the markup collects: uses, import() specifiers, or both.
// Use names are views of the text, or kept in `names` when the markup
// spells them otherwise (a kebab-case tag names a PascalCase component).
struct TemplateScan {
  std::vector<NameUse>* uses = nullptr;                               // kind Identifier or Member
  std::vector<std::pair<std::string, uint32_t>>* imports = nullptr;  // specifier, offset of `import`
  NameText* names = nullptr;  // needed with `uses`
};

// The uses (Identifier or Member, enclosing none) that the template regions
// and then the attribute expressions of the split name, positioned through
// `lines` (over the whole component text).
std::vector<NameUse> scan_template(const SfcSplit& split, std::string_view text, const LineIndex& lines,
                                   NameText* names);

// The relative «import('...')» specifiers of the markup with the offsets of
// their `import` words.
std::vector<std::pair<std::string, uint32_t>> scan_template_imports(const SfcSplit& split, std::string_view text);

// Both walks in one pass over the markup.
void scan_template(const SfcSplit& split, std::string_view text, const LineIndex& lines, const TemplateScan& out);

// Scans text[start, end) as a template expression: its words become uses,
// its relative «import('...')» specifiers are collected.
void scan_template_expression(std::string_view text, uint32_t start, uint32_t end, const LineIndex& lines,
                              const TemplateScan& out);

// The use an attribute name makes, if any («:title» gives Member `title`).
std::optional<std::pair<std::string_view, UseKind>> attribute_use(std::string_view name);

// The name a directive or attribute text stands for, cut before its first
// '|' or '.'; nothing when that is no name or a template keyword.
std::optional<std::string_view> name_use(std::string_view text);

// «$count» read as a use of the store `count` (a slice of the use's name);
// nothing for runes and other names.
std::optional<NameUse> svelte_store_use(const NameUse& use);

}  // namespace vrn
