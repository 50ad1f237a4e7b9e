// The records through which a language analysis hands one file's facts to
// the analysis core: declarations, imports, name uses and file marks.
//
// While a FileAnalysis is built every id is a per-file index: a symbol's id
// is its position in `symbols`, and parent, binding and enclosing are
// positions in that same list. The module graph rebases them to run-wide
// ids when it joins the files.
//
// Names are views, not strings of their own: a run holds millions of
// records. A name views the analysis's `names` (see finish_analysis).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "finder/line_index.h"
#include "lang/name_text.h"
#include "reporter/finding.h"
#include "support/optional_name.h"

namespace vrn {

// A symbol id that may be absent, in four bytes where std::optional takes
// eight. No file has 2^32 - 1 symbols, so that value marks the absence.
class OptionalId {
 public:
  constexpr OptionalId() = default;
  constexpr OptionalId(std::nullopt_t) {}
  constexpr OptionalId(uint32_t id) : id_(id) {}
  constexpr OptionalId(std::optional<uint32_t> id) : id_(id ? *id : kNone) {}

  constexpr bool has_value() const { return id_ != kNone; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr uint32_t operator*() const { return id_; }
  constexpr uint32_t& operator*() { return id_; }
  constexpr uint32_t value_or(uint32_t other) const { return has_value() ? id_ : other; }
  constexpr void reset() { id_ = kNone; }
  constexpr operator std::optional<uint32_t>() const {
    return has_value() ? std::optional<uint32_t>(id_) : std::nullopt;
  }

  friend constexpr bool operator==(OptionalId, OptionalId) = default;
  friend constexpr bool operator==(OptionalId a, std::nullopt_t) { return !a.has_value(); }
  friend constexpr bool operator==(OptionalId a, uint32_t b) { return a.has_value() && a.id_ == b; }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t id_ = kNone;
};

// Marks of a Symbol. Bits 12 to 15 are never set.
struct SymbolFlags {
  static constexpr uint16_t DEFAULT_EXPORT = 0x0001;    // exported as "default"
  static constexpr uint16_t TYPE_ONLY = 0x0002;         // interface, type alias, type-only export
  static constexpr uint16_t DECORATED = 0x0004;         // an unrecognised decorator
  static constexpr uint16_t CLASS_MEMBER = 0x0008;      // declared directly in a class body
  static constexpr uint16_t IN_ALL = 0x0010;            // listed in Python's __all__
  static constexpr uint16_t IMPLICIT_USE = 0x0020;      // called by the runtime itself
  static constexpr uint16_t PRIVATE = 0x0040;           // '#name', Python '_name'
  static constexpr uint16_t TOP_LEVEL = 0x0080;         // declared at module level
  static constexpr uint16_t OVERRIDE = 0x0100;          // overrides an inherited member
  static constexpr uint16_t ABSTRACT = 0x0200;
  static constexpr uint16_t REEXPORT = 0x0400;          // explicit Python re-export
  static constexpr uint16_t FRAMEWORK_GLOBAL = 0x0800;  // supplied by a framework

  // Declarations with any of these marks are alive by themselves.
  static constexpr uint16_t SEED_MASK = FRAMEWORK_GLOBAL | ABSTRACT | IMPLICIT_USE | DECORATED;
};

// A run holds millions of these. A symbol's id is its position in its
// list and its file the one whose list holds it, so neither is stored.
struct Symbol {
  std::string_view name;  // a private class member keeps its leading '#'
  OptionalName export_name;
  OptionalId parent;  // the class or enum of a member
  Position start;
  Position end;
  uint32_t refs = 0;   // references the analysis counted
  uint16_t flags = 0;  // SymbolFlags
  SymbolKind kind = SymbolKind::Variable;

  bool has(uint16_t mask) const { return (flags & mask) != 0; }
  // At least 1, as a declaration whose end comes before its start spans
  // its start line.
  uint32_t lines() const { return end.line >= start.line ? end.line - start.line + 1 : 1; }
};
static_assert(sizeof(Symbol) <= 72);

// One more name under which the module exports a declaration that has
// `export_name` already («export const X» and then «export default X»).
// Few declarations have one, so they are kept apart from the symbols
// rather than widen every Symbol.
struct ExtraExport {
  uint32_t symbol = 0;  // the declaration's id
  std::string_view name;
};

// The place of an import or a name use: a Position less its offset, which
// nothing reads after the analysis.
struct LinePosition {
  uint32_t line = 0;
  uint32_t column = 0;

  constexpr LinePosition() = default;
  constexpr LinePosition(const Position& p) : line(p.line), column(p.column) {}
  friend bool operator==(const LinePosition&, const LinePosition&) = default;
};

enum class ImportKind : uint8_t {
  Named,         // carries the imported name
  Default,
  Namespace,     // the whole module under one name
  StarReexport,  // re-exports every name of a module
  Bare,          // a reference without a binding
  Dynamic,       // a dynamic import that cannot be resolved
  Glob,          // a pattern that the language expands into files
};

// A run holds millions of these: the file is the one whose list holds the
// import (the graph keeps the importers of the records it adds).
struct Import {
  std::string_view specifier;
  std::string_view imported_name;  // for ImportKind::Named only
  OptionalId binding;  // the import symbol of the local name
  LinePosition position;
  ImportKind kind = ImportKind::Bare;
  bool type_only = false;
};
static_assert(sizeof(Import) <= 48);

enum class UseKind : uint8_t {
  Identifier = 0,     // resolved within its own file
  Member = 1,         // read through member or attribute access
  StringLiteral = 2,  // a name or path fragment found in a string
};

// A run holds millions of these, one per distinct name a file reads, in
// 32 bytes: the file is the one whose list holds the use.
struct NameUse {
  std::string_view name;
  OptionalId enclosing;   // innermost declaration owning the use
  LinePosition position;  // all zero for StringLiteral uses
  UseKind kind = UseKind::Identifier;
};
static_assert(sizeof(NameUse) <= 32);

struct FileAnalysis {
  std::vector<Symbol> symbols;
  std::vector<Import> imports;
  std::vector<NameUse> uses;
  // Export names beyond the symbols' own, in ascending symbol order.
  std::vector<ExtraExport> extra_exports;
  NameText names;         // names that are not slices of the file's text
  bool dynamic = false;   // the file resolves names at run time
  bool unparsed = false;  // does not parse, or is not UTF-8; then empty
};

// The last step of every analysis, while whatever its names view is still
// alive: every distinct name is copied once into `analysis->names`, in one
// block sized for all of them, and the records view that copy, so the
// file's text can go once the analysis returns (a file's names take a
// small share of its text). Of the uses that read one name in one way from
// one owner only the first stays. The record lists are left with no spare
// room.
void finish_analysis(FileAnalysis* analysis);

// Optional first step of an analysis whose record lists are still empty:
// gives them the room this thread's last finish_analysis took them out of,
// so that lists growing one record at a time do not grow again for every
// file.
void start_analysis(FileAnalysis* analysis);

// Marks a language derives from a file's relative path.
struct FileFlags {
  bool package_marker = false;    // marks its directory as a package
  bool package_index = false;     // re-exports its package's contents
  bool declaration_file = false;  // declarations only: no symbol findings
  bool attribute_rule = false;    // names read as attributes may target it

  friend bool operator==(const FileFlags&, const FileFlags&) = default;
};

struct AnalyzeInput {
  std::string_view format;
  std::string_view rel_path;  // '/' separators
  std::string_view text;
  uint32_t file_id = 0;
};

}  // namespace vrn
