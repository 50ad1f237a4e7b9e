// Dead Rust code that the compiler reported: the unused-import and
// dead-code messages of `cargo check --message-format=json` output turned
// into findings. The compiler is never run here.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reporter/finding.h"

namespace vrn {

namespace fs = std::filesystem;

// The word that opens a dead-code message («function `f` is never used»,
// «methods `a` and `b` are never used») and what it makes of the item.
struct RustKindWord {
  std::string_view word;
  Category category;
  SymbolKind kind;
};

inline constexpr std::array<RustKindWord, 19> RUST_KIND_WORDS = {{
    {"function", Category::UnusedSymbol, SymbolKind::Function},
    {"struct", Category::UnusedSymbol, SymbolKind::Class},
    {"union", Category::UnusedSymbol, SymbolKind::Class},
    {"enum", Category::UnusedSymbol, SymbolKind::Enum},
    {"trait", Category::UnusedSymbol, SymbolKind::Interface},
    {"type alias", Category::UnusedSymbol, SymbolKind::TypeAlias},
    {"constant", Category::UnusedSymbol, SymbolKind::Variable},
    {"static", Category::UnusedSymbol, SymbolKind::Variable},
    {"method", Category::UnusedMember, SymbolKind::Method},
    {"associated function", Category::UnusedMember, SymbolKind::Method},
    {"associated constant", Category::UnusedMember, SymbolKind::Property},
    {"field", Category::UnusedMember, SymbolKind::Property},
    {"fields", Category::UnusedMember, SymbolKind::Property},
    {"variant", Category::UnusedMember, SymbolKind::EnumMember},
    {"variants", Category::UnusedMember, SymbolKind::EnumMember},
    // The plurals of the members of one impl that the compiler names in one
    // message. Mixed kinds are "associated items": each item's kind then
    // comes from its own line (kAssociatedItems).
    {"methods", Category::UnusedMember, SymbolKind::Method},
    {"associated functions", Category::UnusedMember, SymbolKind::Method},
    {"associated constants", Category::UnusedMember, SymbolKind::Property},
    {"associated items", Category::UnusedMember, SymbolKind::Method},
}};

inline constexpr std::string_view kAssociatedItems = "associated items";

// What one diagnostic's message text reports: one item, or several, one
// per primary span of the message («fields `a` and `b` are never read»,
// «multiple fields are never read»).
struct RustMessageClass {
  Category category = Category::UnusedImport;
  SymbolKind kind = SymbolKind::Import;
  std::string_view word;  // the word of RUST_KIND_WORDS; empty for imports
  std::string name;       // the one item's
  bool several = false;
  // The items' names in order, when the message lists them (not «multiple
  // fields»); they view the message.
  std::vector<std::string_view> names;
};

// «unused import: `a::{b}`» gives the import b, «unused imports: `A` and
// `B`» the import «A and B», «struct `S` is never constructed» the class
// S, «fields `a` and `b` are never read» the properties a and b. Nothing
// for any other shape, for a word that RUST_KIND_WORDS lacks and for an
// empty name.
std::optional<RustMessageClass> classify_rust_message(std::string_view message);

// The first of dir/file_name, parent(dir)/file_name, ... up through every
// ancestor of `dir`, that exists. The compiler names files relative to the
// workspace root, which may lie above the crate's manifest directory.
std::optional<fs::path> find_span_file(const fs::path& dir, const fs::path& file_name);

// Findings from the compiler's JSON messages, one per line of `text`.
// `roots` are the run's canonical scan roots: a message about a file
// outside all of them is dropped, and a source file is read (for the
// item's extent) only once it is known to lie inside one. With no roots
// the paths stay whole and no source is read. Relative manifest paths are
// taken against `base`. Messages of test targets are dropped unless
// `include_tests`. Lines that cannot be used, those that are not UTF-8
// among them, are dropped silently. The
// result is sorted by path, start line, start column and name, without
// repeats. The findings' path and name view `texts`.
std::vector<Finding> read_rust_diagnostics(std::string_view text, const std::vector<fs::path>& roots,
                                           const fs::path& base, bool include_tests, FindingTexts* texts);

// Removes every finding whose path, start and name equal those of the one
// just before it (the compiler repeats a message for each target that
// compiles the file).
void dedup_rust_findings(std::vector<Finding>* findings);

}  // namespace vrn
