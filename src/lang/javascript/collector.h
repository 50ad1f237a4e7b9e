// The one pass over a parsed file after scope analysis. It records what the
// scope analysis does not: the names the file reads (identifiers, member
// names, JSX names) with the declaration that owns each read, class
// members, imports made through require, require.resolve and
// import.meta.glob, CommonJS exports, names and paths written in strings,
// and whether the file resolves names at run time (the dynamic mark).
//
// Uses and class members go straight into the file's lists; the rest is
// handed back to analyze_module, which turns it into imports, export names
// and reference counts. Names are borrowed from the tree and the text while
// walking; only the final records own strings.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/line_index.h"
#include "lang/javascript/ast.h"
#include "lang/javascript/offset_map.h"
#include "finder/position_cursor.h"
#include "lang/name_map.h"
#include "lang/name_text.h"
#include "lang/records.h"

namespace vrn {

// An import found by the walk; analyze_module makes it an Import.
struct PendingImport {
  std::string_view specifier;
  ImportKind kind = ImportKind::Bare;
  std::string_view imported_name;          // for ImportKind::Named
  std::optional<uint32_t> binding_offset;  // start of the identifier it binds
  uint32_t offset = 0;                     // start of the construct that made it
};

// «module.exports.X = v», «exports.X = v», «module.exports = {...}» or «= v».
struct CommonJsExport {
  std::string_view export_name;
  std::optional<std::string_view> local;  // when the value is a plain identifier
};

// Where the collector appends uses and class members.
struct CollectorOutput {
  std::vector<Symbol>* symbols = nullptr;
  std::vector<NameUse>* uses = nullptr;
  const LineIndex* lines = nullptr;
  uint32_t text_length = 0;
};

// A set of node kinds as a table indexed by kind.
using KindTable = std::array<bool, static_cast<size_t>(js::NodeKind::kCount)>;
constexpr KindTable kind_table(std::initializer_list<js::NodeKind> kinds) {
  KindTable t{};
  for (js::NodeKind k : kinds) t[static_cast<size_t>(k)] = true;
  return t;
}

class Collector {
 public:
  // `symbol_by_offset` maps the start of each recorded scope-analysis
  // symbol to its id; `export_specifier_offsets` holds the starts of the
  // local names of «export { x }» lists. Both must outlive the collector.
  Collector(const js::Ast& ast, CollectorOutput output, const OffsetMap& symbol_by_offset,
            const OffsetSet& export_specifier_offsets);

  // Walker hooks. Most nodes need nothing; only the kinds of the tables
  // below pay for a call.
  bool enter(js::NodeId id, const js::Node& node, js::NodeId parent) {
    return !kEnterKinds[static_cast<size_t>(node.kind)] || enter_node(id, node, parent);
  }
  void leave(js::NodeId, const js::Node& node, js::NodeId) {
    if (kLeaveKinds[static_cast<size_t>(node.kind)]) leave_node(node);
  }

  // Results, read after the walk.
  std::vector<PendingImport> imports;
  std::vector<CommonJsExport> commonjs_exports;
  std::vector<std::string_view> string_names;  // without repeats, in walk order
  OffsetSet skipped_references;
  bool dynamic = false;

 private:
  // Declarations that may own uses; they are pushed on enter, popped on leave.
#define VRN_COLLECTOR_DECLARATIONS                                                                       \
  js::NodeKind::kVariableDeclarator, js::NodeKind::kFunctionDeclaration, js::NodeKind::kFunctionExpression, \
      js::NodeKind::kClassDeclaration, js::NodeKind::kClassExpression, js::NodeKind::kTSEnumDeclaration,    \
      js::NodeKind::kTSTypeAliasDeclaration, js::NodeKind::kTSInterfaceDeclaration
#define VRN_COLLECTOR_MEMBERS \
  js::NodeKind::kMethodDefinition, js::NodeKind::kPropertyDefinition, js::NodeKind::kAccessorProperty
  static constexpr KindTable kDeclarationKinds = kind_table({VRN_COLLECTOR_DECLARATIONS});
  static constexpr KindTable kLeaveKinds = kind_table({VRN_COLLECTOR_DECLARATIONS, VRN_COLLECTOR_MEMBERS});
  static constexpr KindTable kEnterKinds = kind_table({
      VRN_COLLECTOR_DECLARATIONS,
      VRN_COLLECTOR_MEMBERS,
      js::NodeKind::kIdentifierReference,
      js::NodeKind::kStaticMemberExpression,
      js::NodeKind::kPrivateMemberExpression,
      js::NodeKind::kComputedMemberExpression,
      js::NodeKind::kCallExpression,
      js::NodeKind::kAssignmentExpression,
      js::NodeKind::kTSExportAssignment,
      js::NodeKind::kImportExpression,
      js::NodeKind::kStringLiteral,
      js::NodeKind::kJsxIdentifier,
      js::NodeKind::kJsxClosingElement,
  });
#undef VRN_COLLECTOR_DECLARATIONS
#undef VRN_COLLECTOR_MEMBERS

  bool enter_node(js::NodeId id, const js::Node& node, js::NodeId parent);
  void leave_node(const js::Node& node);

  // One declaration being walked, with the owner of what is read inside
  // it: itself when it owns uses, else the owner around it.
  struct Decl {
    uint32_t symbol;
    std::optional<uint32_t> owner;
  };

  void push_decl(uint32_t symbol, bool is_owner);

  void add_use(std::string_view name, uint32_t offset, UseKind kind);
  void add_string_name(std::string_view name);
  void call(const js::Node& call);
  void assignment(const js::Node& node);
  void add_commonjs_export(std::string_view name, js::NodeId value);
  void require_declarator(const js::Node& declarator);
  void import_expression(const js::Node& node);
  void string_literal(js::NodeId id, const js::Node& node);
  void add_class_member(const js::Node& member, SymbolKind kind, uint16_t flags);
  void push_declaration(const js::Node& node);
  uint32_t declaration_key(const js::Node& node) const;
  bool is_owner_class(const js::Node& n) const;
  std::optional<std::string_view> first_literal_argument(const js::Node& call) const;
  std::string_view member_key_name(const js::Node& member);
  std::optional<std::string_view> static_name(js::NodeId key);
  bool is_identifier_named(js::NodeId id, std::string_view name) const;
  std::string_view keep(std::string_view text);

  const js::Ast& ast_;
  CollectorOutput out_;
  PositionCursor cursor_;
  const OffsetMap& symbol_by_offset_;
  const OffsetSet& export_specifier_offsets_;
  std::vector<Decl> decl_stack_;
  std::vector<uint32_t> class_stack_;
  // One entry per class being walked, named or not: whether its members own
  // what they read (only when the class itself is an owner).
  std::vector<bool> class_owner_stack_;
  OffsetSet consumed_requires_;
  NameMap string_name_set_;
  NameText owned_;  // built names that the results point into
};

// The name a number literal gives as a property key: its value printed as
// JavaScript prints numbers ("0x10" gives "16", "1_000" gives "1000").
std::string number_key_name(std::string_view raw);

}  // namespace vrn
