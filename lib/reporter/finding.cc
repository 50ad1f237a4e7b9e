/*
 * Maps the Category, Reason and SymbolKind enums to their report texts through constant tables
 * indexed by the enum's numeric value, so the row order of each table must follow the enum values
 * in finding.h. Category and reason lookups index their tables directly. Kind lookups go through
 * kind_info, which gives null past the end of kKinds; this covers SymbolKind::None (255), so file
 * findings get an empty kind name and word.
 */
#include "reporter/finding.h"

namespace vrn {

namespace {

struct CategoryInfo {
  std::string_view key;
  std::string_view title;
  std::string_view description;
};

// Row i belongs to the category of value i; the description is the rule text a format shows for
// that category.
constexpr CategoryInfo kCategories[kCategoryCount] = {
    {"unused-file", "Unused files", "A file that no entry point reaches through the import graph. Nothing runs it."},
    {"unused-export", "Unused exports", "An exported declaration that no module in the project imports."},
    {"unused-symbol", "Unused symbols", "A module-private declaration that nothing in its own module reaches."},
    {"unused-import", "Unused imports", "An import binding with no references in the file that made it."},
    {"unused-member", "Unused members",
     "A class or enum member whose name is never read anywhere in the project."},
};

struct ReasonInfo {
  std::string_view key;
  std::string_view text;
  uint8_t weight;
};

// Row i belongs to Reason i. The weight is how far the reason lowers a confidence: public-api, at
// 4, has the largest (60) and in-test-file the smallest (15).
constexpr ReasonInfo kReasons[kReasonCount] = {
    {"dynamic-access", "file resolves names at runtime", 30},
    {"name-appears-in-string", "name appears in a string literal", 35},
    {"decorated", "carries an unrecognised decorator", 40},
    {"package-surface", "re-exported from a package index", 20},
    {"public-api", "part of the package's published API", 60},
    {"overrides", "overrides an inherited member", 45},
    {"abstract", "abstract declaration", 50},
    {"used-only-by-tests", "only referenced by tests", 25},
    {"in-test-file", "declared in a test file", 15},
    {"unparsed-module", "a file in the scan did not parse", 20},
    {"ambiguous-name", "the name is declared more than once", 25},
    {"wildcard-re-export", "reached through a wildcard re-export", 30},
    {"name-read-as-attribute", "the name is read as an attribute elsewhere", 35},
    {"path-appears-in-string", "its path appears in a string literal", 40},
};

struct KindInfo {
  std::string_view name;
  std::string_view word;
};

// The name is the camel-case form and the word the prose form. Only typeAlias ("type"), enumMember
// ("enum member") and reExport ("re-export") differ.
constexpr KindInfo kKinds[] = {
    {"function", "function"},   {"class", "class"},         {"method", "method"},   {"property", "property"},
    {"interface", "interface"}, {"typeAlias", "type"},      {"enum", "enum"},       {"enumMember", "enum member"},
    {"variable", "variable"},   {"import", "import"},       {"reExport", "re-export"},
};

const KindInfo* kind_info(SymbolKind k) {
  auto i = static_cast<size_t>(k);
  // kKinds has 11 rows, so only values 0 to 10 find a row.
  return i < sizeof(kKinds) / sizeof(kKinds[0]) ? &kKinds[i] : nullptr;
}

}  // namespace

// No bounds check is made here: the argument must be one of the declared enumerators, each of
// which has a row.
std::string_view category_key(Category c) { return kCategories[static_cast<size_t>(c)].key; }
std::string_view category_title(Category c) { return kCategories[static_cast<size_t>(c)].title; }
std::string_view category_description(Category c) { return kCategories[static_cast<size_t>(c)].description; }

std::string_view reason_key(Reason r) { return kReasons[static_cast<size_t>(r)].key; }
std::string_view reason_text(Reason r) { return kReasons[static_cast<size_t>(r)].text; }
uint8_t reason_weight(Reason r) { return kReasons[static_cast<size_t>(r)].weight; }

std::string_view symbol_kind_name(SymbolKind k) {
  const KindInfo* info = kind_info(k);
  return info ? info->name : std::string_view();
}
std::string_view symbol_kind_word(SymbolKind k) {
  const KindInfo* info = kind_info(k);
  return info ? info->word : std::string_view();
}

}  // namespace vrn
