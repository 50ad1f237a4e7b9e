// Scope analysis of a parsed JavaScript/TypeScript tree: scopes, symbols and
// resolved references in flat tables addressed by 32-bit ids.
//
// API summary
// -----------
//   Semantic s = js::analyze_scopes(result.ast, source_type);
//   for (SymbolId id = 0; id < s.symbols.size(); ++id) {
//     const Symbol& sym = s.symbols[id];   // in id (declaration) order
//     s.name(id), sym.start/end (declaring identifier), sym.is_function(),
//     sym.is_class(), s.is_root(id), sym.declaration (the declaring construct:
//     node id and kind, its span is the node's; init_kind for a variable
//     declarator)
//     for (ReferenceId r : s.references_of(id)) ast[s.references[r].node].start ...
//   }
//   for (const Reference& r : s.references) ...  // all, in source order
//   }
//
// How names bind: every scope is bound before any reference is resolved, so
// uses before declarations (hoisting) resolve. A scope holds one symbol per
// name; later declarations of the name merge into it (overloads, `const X`
// with `type X`, interface with class, namespace with function...) and add
// their meanings. A reference looks for the nearest symbol with a matching
// meaning: a type position (a type reference, `implements`, interface
// `extends`) wants a type or namespace, except that the left of a qualified
// type name (`A` of `A.B`) wants a namespace only (a namespace, an enum or an
// import); everything else wants a value (typeof queries included);
// `export { x }` and `export default x` accept either.
// In sloppy JavaScript scripts, a plain function declared in a block is also
// visible in the enclosing function or script (the symbol stays in its
// block; references from outside the block resolve to it).
// References are kIdentifierReference nodes, which include JSX tag names that
// start with an upper-case letter or hold a "." (see ast.h).
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "lang/javascript/ast.h"
#include "lang/javascript/lexer.h"
#include "lang/javascript/parser.h"

namespace vrn::js {

using ScopeId = uint32_t;
using SymbolId = uint32_t;
using ReferenceId = uint32_t;
inline constexpr uint32_t kNoId = std::numeric_limits<uint32_t>::max();

// Symbol::flags: how the name was declared (several bits after merging) ...
enum : uint32_t {
  kSymVar = 1u << 0,
  kSymLet = 1u << 1,
  kSymConst = 1u << 2,  // also `using`
  kSymFunction = 1u << 3,
  kSymClass = 1u << 4,
  kSymParameter = 1u << 5,
  kSymCatch = 1u << 6,
  kSymImport = 1u << 7,  // import specifiers and `import x = ...`
  kSymEnum = 1u << 8,
  kSymEnumMember = 1u << 9,
  kSymTypeAlias = 1u << 10,
  kSymInterface = 1u << 11,
  kSymNamespace = 1u << 12,
  kSymTypeParameter = 1u << 13,
  kSymAmbient = 1u << 14,  // `declare`
  // ... and the meanings it has.
  kMeaningValue = 1u << 24,
  kMeaningType = 1u << 25,
  kMeaningNamespace = 1u << 26,
};

// The name is Semantic::name(id): the declaring identifier's source text,
// unless it differs from it (escapes, a quoted enum member name).
struct Symbol {
  uint32_t start = 0;  // the declaring identifier
  uint32_t end = 0;
  uint32_t cooked_name = 0;  // 1 + an index into Semantic's names that differ from the source
  ScopeId scope = 0;
  uint32_t flags = 0;
  // The first declaring construct: kVariableDeclarator, kFunctionDeclaration,
  // kFunctionExpression, kClassDeclaration, kClassExpression, an import
  // specifier, kTSImportEqualsDeclaration, kTSEnumDeclaration, kTSEnumMember,
  // kTSTypeAliasDeclaration, kTSInterfaceDeclaration, kTSModuleDeclaration,
  // kFormalParameter (or the signature holding it), kCatchClause,
  // kTSTypeParameter.
  NodeId declaration = 0;
  NodeKind declaration_kind = NodeKind::kInvalid;
  // For a kVariableDeclarator, the kind of its initialiser (kInvalid when it
  // has none).
  NodeKind init_kind = NodeKind::kInvalid;

  bool is_function() const { return flags & kSymFunction; }
  bool is_class() const { return flags & kSymClass; }
};
static_assert(sizeof(Symbol) == 28);

enum class ScopeKind : uint8_t {
  kRoot,
  kFunction,  // functions, arrows, methods (holds var and parameters)
  kBlock,     // blocks, for heads, switch, catch
  kClass,
  kStaticBlock,
  kModuleBlock,  // TypeScript namespaces and `declare module`
  kEnum,
  kType,  // type aliases, interfaces, signatures, mapped and conditional types
};

struct Scope {
  ScopeId parent = kNoId;
  NodeId node = 0;
  ScopeKind kind = ScopeKind::kRoot;
  bool has_symbols = false;
};

enum : uint8_t {
  kRefType = 1,       // in a type position
  kRefValue = 2,      // read as a value
  kRefNamespace = 4,  // the left of a qualified type name (`A` of `A.B`): namespaces only
};

// One per kIdentifierReference, the largest table of the analysis: the scope
// and the kRef... flags it was looked up with are dropped once it is resolved,
// and its span is the node's.
struct Reference {
  NodeId node = 0;          // the kIdentifierReference
  SymbolId symbol = kNoId;  // kNoId: unresolved (a global)
};

struct Semantic {
  std::vector<Scope> scopes;  // scopes[0] is the root
  std::vector<Symbol> symbols;
  std::vector<Reference> references;  // in source order
  std::vector<Diagnostic> errors;     // redeclarations

  bool is_root(SymbolId id) const { return symbols[id].scope == 0; }
  std::string_view name(SymbolId id) const { return name_of(symbols[id]); }
  std::string_view name_of(const Symbol& s) const {
    return s.cooked_name ? cooked_names_[s.cooked_name - 1] : source_.substr(s.start, s.end - s.start);
  }
  // The references resolved to a symbol, in source order. The first call
  // groups all references by symbol (an index of 4 bytes per symbol and per
  // resolved reference); a pass over `references` needs no index.
  std::span<const ReferenceId> references_of(SymbolId id) const {
    if (ref_begin_.empty()) index_references();
    return {ref_ids_.data() + ref_begin_[id], ref_begin_[id + 1] - ref_begin_[id]};
  }
  size_t memory_bytes() const;

  // Filled by analyze_scopes: the source text and the names that differ from
  // it.
  std::string_view source_;
  std::vector<std::string_view> cooked_names_;

 private:
  void index_references() const;
  // Built by the first references_of call.
  mutable std::vector<uint32_t> ref_begin_;  // size symbols + 1
  mutable std::vector<ReferenceId> ref_ids_;
};

// `type` tells whether the tree is a module (its top-level scope is the root
// either way) and whether it is TypeScript (where declarations merge).
Semantic analyze_scopes(const Ast& ast, SourceType type);

}  // namespace vrn::js
