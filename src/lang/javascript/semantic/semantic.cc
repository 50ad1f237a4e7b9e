#include "lang/javascript/semantic/semantic.h"

#include <cstring>
#include <optional>

#include "lang/javascript/walker.h"
#include "support/text_hash.h"

namespace vrn::js {

namespace {

uint64_t name_hash(std::string_view s) { return short_text_hash(s); }

// The table key: a name in a scope.
uint64_t scoped_hash(uint64_t name_hash, uint32_t scope) {
  uint64_t h = name_hash ^ (static_cast<uint64_t>(scope) * 0xC2B2AE3D27D4EB4Full);
  return h ^ (h >> 31);
}

// Open addressing from (scope, name) to a symbol id.
class SymbolTable {
 public:
  SymbolTable(const std::vector<Symbol>* symbols, const Semantic* names, size_t expected)
      : symbols_(symbols), names_(names) {
    size_t size = 64;
    while (size < expected) size *= 2;
    slots_.resize(size);
  }

  SymbolId find(uint32_t scope, std::string_view name, uint64_t h) const {
    size_t mask = slots_.size() - 1;
    uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.symbol == kNoId) return kNoId;
      if (s.tag == tag) {
        const Symbol& sym = (*symbols_)[s.symbol];
        if (sym.scope == scope && names_->name_of(sym) == name) return s.symbol;
      }
    }
  }

  void insert(uint64_t h, SymbolId id) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(h, id);
    ++count_;
  }

 private:
  // The high half of the hash as a tag; the low half picks the slot and is
  // recomputed from the symbol when the table grows.
  struct Slot {
    uint32_t tag = 0;
    SymbolId symbol = kNoId;
  };
  void place(uint64_t h, SymbolId id) {
    size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    while (slots_[i].symbol != kNoId) i = (i + 1) & mask;
    slots_[i] = {static_cast<uint32_t>(h >> 32), id};
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.symbol == kNoId) continue;
      const Symbol& sym = (*symbols_)[s.symbol];
      place(scoped_hash(name_hash(names_->name_of(sym)), sym.scope), s.symbol);
    }
  }

  const std::vector<Symbol>* symbols_;
  const Semantic* names_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

uint32_t meanings_of(uint32_t flags) {
  uint32_t m = 0;
  if (flags & (kSymVar | kSymLet | kSymConst | kSymFunction | kSymClass | kSymParameter | kSymCatch | kSymEnum |
               kSymEnumMember | kSymNamespace | kSymImport))
    m |= kMeaningValue;
  if (flags & (kSymClass | kSymEnum | kSymTypeAlias | kSymInterface | kSymTypeParameter | kSymImport))
    m |= kMeaningType;
  if (flags & (kSymNamespace | kSymEnum | kSymImport)) m |= kMeaningNamespace;
  return m;
}

// Declarations of one name in one scope that cannot stand together.
bool conflicts(uint32_t a, uint32_t b, bool typescript) {
  constexpr uint32_t kLexical = kSymLet | kSymConst | kSymClass | kSymImport | kSymCatch;
  constexpr uint32_t kValue = kSymVar | kSymLet | kSymConst | kSymFunction | kSymClass | kSymParameter | kSymImport |
                              kSymEnum | kSymCatch;
  if (!(a & kValue) || !(b & kValue)) return false;
  if (!((a | b) & kLexical)) return false;
  if ((a & kSymAmbient) || (b & kSymAmbient)) return false;
  if (typescript) {
    // Class, function and enum declarations merge with namespaces; enums
    // with enums; a class with an interface (no value on that side).
    uint32_t both = a | b;
    if ((both & kSymNamespace) && !(both & (kSymLet | kSymConst | kSymVar))) return false;
    if ((a & kSymEnum) && (b & kSymEnum)) return false;
  }
  return true;
}

// A string directive "use strict" (written without escapes) heads the list.
bool has_use_strict(const Ast& ast, NodeId list) {
  for (NodeId s = list; s && ast[s].kind == NodeKind::kDirective; s = ast[s].next) {
    std::string_view raw = ast.raw(ast[s].a);
    if (raw.size() == 12 && raw.substr(1, 10) == "use strict") return true;
  }
  return false;
}

class Binder {
 public:
  Binder(const Ast& ast, SourceType type, Semantic* out)
      : ast_(ast),
        type_(type),
        out_(out),
        table_(&out->symbols, out, ast.binding_count()),
        sloppy_blocks_(!type.module && !type.typescript) {
    ref_flags_.reserve(ast.reference_count());
  }

  bool enter(NodeId id, const Node& n, NodeId parent) {
    switch (n.kind) {
      case NodeKind::kProgram:
        push_scope(ScopeKind::kRoot, id);
        break;
      case NodeKind::kIdentifierReference: {
        uint8_t flags = (n.flags & kFlagTypeRef) ? kRefType : kRefValue;
        NodeKind pk = ast_[parent].kind;
        if (pk == NodeKind::kExportSpecifier || pk == NodeKind::kExportDefaultDeclaration ||
            pk == NodeKind::kTSExportAssignment)
          flags = kRefType | kRefValue;
        else if (pk == NodeKind::kTSQualifiedName && (flags & kRefType))
          flags = kRefNamespace;
        // `symbol` holds the scope until the reference is resolved.
        out_->references.push_back({id, scope_});
        ref_flags_.push_back(flags);
        break;
      }
      case NodeKind::kFunctionDeclaration:
        if (n.a) {
          SymbolId sym = declare(scope_, n.a, kSymFunction | ambient(n), id, NodeKind::kInvalid);
          if (sloppy_blocks_ && sym != kNoId && !(n.flags & (kFlagAsync | kFlagGenerator)) &&
              out_->scopes[scope_].kind == ScopeKind::kBlock && !strict_[scope_])
            block_functions_.push_back(sym);
        }
        push_scope(ScopeKind::kFunction, id);
        break;
      case NodeKind::kFunctionExpression:
        push_scope(ScopeKind::kFunction, id);
        if (n.a) declare(scope_, n.a, kSymFunction, id, NodeKind::kInvalid);
        break;
      case NodeKind::kArrowFunction:
        push_scope(ScopeKind::kFunction, id);
        break;
      case NodeKind::kFormalParameter:
        declare_pattern(scope_, n.b, kSymParameter, id, NodeKind::kInvalid);
        break;
      case NodeKind::kClassDeclaration:
        if (n.b) declare(scope_, n.b, kSymClass | ambient(n), id, NodeKind::kInvalid);
        push_scope(ScopeKind::kClass, id);
        break;
      case NodeKind::kClassExpression:
        push_scope(ScopeKind::kClass, id);
        if (n.b) declare(scope_, n.b, kSymClass, id, NodeKind::kInvalid);
        break;
      case NodeKind::kVariableDeclaration: {
        VarKind kind = static_cast<VarKind>(n.op);
        uint32_t flags = kind == VarKind::kVar ? kSymVar : kind == VarKind::kLet ? kSymLet : kSymConst;
        flags |= ambient(n);
        ScopeId target = kind == VarKind::kVar ? var_scope() : scope_;
        for (NodeId d = n.a; d; d = ast_[d].next) {
          const Node& decl = ast_[d];
          declare_pattern(target, decl.a, flags, d, decl.b ? ast_[decl.b].kind : NodeKind::kInvalid);
        }
        break;
      }
      case NodeKind::kImportDefaultSpecifier:
      case NodeKind::kImportNamespaceSpecifier:
        declare(0, n.a, kSymImport, id, NodeKind::kInvalid);
        break;
      case NodeKind::kImportSpecifier:
        declare(0, n.b, kSymImport, id, NodeKind::kInvalid);
        break;
      case NodeKind::kTSImportEqualsDeclaration:
        declare(scope_, n.a, kSymImport, id, NodeKind::kInvalid);
        break;
      case NodeKind::kCatchClause:
        push_scope(ScopeKind::kBlock, id);
        declare_pattern(scope_, n.a, kSymCatch, id, NodeKind::kInvalid);
        break;
      case NodeKind::kBlockStatement:
      case NodeKind::kForStatement:
      case NodeKind::kForInStatement:
      case NodeKind::kForOfStatement:
      case NodeKind::kSwitchStatement:
        push_scope(ScopeKind::kBlock, id);
        break;
      case NodeKind::kStaticBlock:
        push_scope(ScopeKind::kStaticBlock, id);
        break;
      case NodeKind::kTSModuleDeclaration:
        if (n.a && ast_[n.a].kind == NodeKind::kBindingIdentifier)
          declare(scope_, n.a, kSymNamespace | ambient(n), id, NodeKind::kInvalid);
        push_scope(ScopeKind::kModuleBlock, id);
        break;
      case NodeKind::kTSEnumDeclaration:
        declare(scope_, n.a, kSymEnum | ambient(n), id, NodeKind::kInvalid);
        push_scope(ScopeKind::kEnum, id);
        break;
      case NodeKind::kTSEnumMember:
        declare(scope_, n.a, kSymEnumMember, id, NodeKind::kInvalid);
        break;
      case NodeKind::kTSTypeAliasDeclaration:
        declare(scope_, n.a, kSymTypeAlias | ambient(n), id, NodeKind::kInvalid);
        push_scope(ScopeKind::kType, id);
        break;
      case NodeKind::kTSInterfaceDeclaration:
        declare(scope_, n.a, kSymInterface | ambient(n), id, NodeKind::kInvalid);
        push_scope(ScopeKind::kType, id);
        break;
      case NodeKind::kTSTypeParameter:
        declare(scope_, n.a, kSymTypeParameter, id, NodeKind::kInvalid);
        break;
      case NodeKind::kTSFunctionType:
      case NodeKind::kTSConstructorType:
      case NodeKind::kTSMethodSignature:
      case NodeKind::kTSCallSignature:
      case NodeKind::kTSConstructSignature:
      case NodeKind::kTSMappedType:
      case NodeKind::kTSConditionalType:
        push_scope(ScopeKind::kType, id);
        break;
      default:
        break;
    }
    return true;
  }

  void leave(NodeId id, const Node&, NodeId) {
    // Every node is left: the node of the current scope is kept at hand.
    if (id != scope_node_ || scope_ == kNoId) return;
    scope_ = out_->scopes[scope_].parent;
    scope_node_ = scope_ == kNoId ? 0 : out_->scopes[scope_].node;
  }

  void resolve() {
    std::vector<Scope>& scopes = out_->scopes;
    std::vector<uint8_t> has_hoisted;
    if (!block_functions_.empty()) {
      hoist_block_functions();
      if (!hoisted_.empty()) {
        has_hoisted.assign(scopes.size(), 0);
        for (const Symbol& h : hoisted_) has_hoisted[h.scope] = 1;
      }
    }
    // Lookups skip scopes without symbols.
    std::vector<ScopeId> nearest(scopes.size(), kNoId);
    for (ScopeId s = 0; s < scopes.size(); ++s) {
      ScopeId p = scopes[s].parent;
      bool any = scopes[s].has_symbols || (!has_hoisted.empty() && has_hoisted[s]);
      nearest[s] = any ? s : (p == kNoId ? kNoId : nearest[p]);
    }
    for (size_t i = 0; i < out_->references.size(); ++i) {
      Reference& r = out_->references[i];
      ScopeId scope = r.symbol;
      r.symbol = kNoId;
      std::string_view name = ast_.name(r.node);
      uint64_t nh = name_hash(name);
      uint8_t flags = ref_flags_[i];
      uint32_t want = 0;
      if (flags & kRefValue) want |= kMeaningValue;
      if (flags & kRefType) want |= kMeaningType | kMeaningNamespace;
      if (flags & kRefNamespace) want = kMeaningNamespace;
      for (ScopeId s = nearest[scope]; s != kNoId;) {
        uint64_t h = scoped_hash(nh, s);
        SymbolId found = table_.find(s, name, h);
        if (found == kNoId && !has_hoisted.empty() && has_hoisted[s]) {
          SymbolId alias = hoisted_table_->find(s, name, h);
          if (alias != kNoId) found = hoisted_[alias].declaration;
        }
        if (found != kNoId && (out_->symbols[found].flags & want)) {
          r.symbol = found;
          break;
        }
        ScopeId p = scopes[s].parent;
        s = p == kNoId ? kNoId : nearest[p];
      }
    }
  }

 private:
  uint32_t ambient(const Node& n) const { return (n.flags & kFlagDeclare) ? static_cast<uint32_t>(kSymAmbient) : 0u; }

  void push_scope(ScopeKind kind, NodeId node) {
    if (sloppy_blocks_) strict_.push_back(scope_strict(kind, node));
    out_->scopes.push_back({scope_, node, kind, false});
    scope_ = static_cast<ScopeId>(out_->scopes.size() - 1);
    scope_node_ = node;
  }

  // Whether code in a new scope is strict: inherited, or set by a class body
  // or a "use strict" directive of the program or function.
  bool scope_strict(ScopeKind kind, NodeId node) const {
    if (scope_ != kNoId && strict_[scope_]) return true;
    const Node& n = ast_[node];
    switch (kind) {
      case ScopeKind::kClass:
        return true;
      case ScopeKind::kRoot:
        return has_use_strict(ast_, n.a);
      case ScopeKind::kFunction: {
        if (n.kind == NodeKind::kArrowFunction && (n.flags & kFlagExprBody)) return false;
        NodeId body = ast_.e(node);
        return body && has_use_strict(ast_, ast_[body].a);
      }
      default:
        return false;
    }
  }

  // Sloppy code binds a plain function declared in a block also as a var of
  // the enclosing function or script, unless that var would clash with a
  // declaration of the name in an enclosing block or in the function scope
  // (let, const, class, parameter, another block's function). A var or
  // function of the name already there keeps its references. The function
  // keeps one symbol, in its block; the var scope gets an alias to it, and
  // the first block function of a name wins.
  void hoist_block_functions() {
    const std::vector<Scope>& scopes = out_->scopes;
    hoisted_table_.emplace(&hoisted_, out_, block_functions_.size() * 2);
    constexpr uint32_t kMeanings = kMeaningValue | kMeaningType | kMeaningNamespace;
    for (SymbolId id : block_functions_) {
      const Symbol& sym = out_->symbols[id];
      if ((sym.flags & ~kMeanings) != kSymFunction) continue;
      std::string_view name = out_->name_of(sym);
      uint64_t nh = name_hash(name);
      bool clash = false;
      ScopeId s = sym.scope;
      do {
        s = scopes[s].parent;
        if (table_.find(s, name, scoped_hash(nh, s)) != kNoId) clash = true;
      } while (!clash && !is_var_scope(scopes[s].kind));
      uint64_t h = scoped_hash(nh, s);
      if (clash || hoisted_table_->find(s, name, h) != kNoId) continue;
      Symbol alias;
      alias.start = sym.start;
      alias.end = sym.end;
      alias.cooked_name = sym.cooked_name;
      alias.scope = s;
      alias.declaration = id;  // the aliased symbol
      hoisted_.push_back(alias);
      hoisted_table_->insert(h, static_cast<SymbolId>(hoisted_.size() - 1));
    }
  }

  static bool is_var_scope(ScopeKind k) {
    return k == ScopeKind::kRoot || k == ScopeKind::kFunction || k == ScopeKind::kStaticBlock ||
           k == ScopeKind::kModuleBlock;
  }

  ScopeId var_scope() const {
    ScopeId s = scope_;
    while (s != kNoId) {
      if (is_var_scope(out_->scopes[s].kind)) return s;
      s = out_->scopes[s].parent;
    }
    return 0;
  }

  void declare_pattern(ScopeId scope, NodeId pattern, uint32_t flags, NodeId decl, NodeKind init_kind) {
    if (!pattern) return;
    if (ast_[pattern].kind == NodeKind::kBindingIdentifier) {
      declare(scope, pattern, flags, decl, init_kind);
      return;
    }
    names_.clear();
    collect_bindings(ast_, pattern, &names_);
    for (NodeId id : names_) declare(scope, id, flags, decl, init_kind);
  }

  // The symbol the name now has in the scope (kNoId when nothing was declared).
  SymbolId declare(ScopeId scope, NodeId id_node, uint32_t flags, NodeId decl, NodeKind init_kind) {
    if (!id_node || scope == kNoId) return kNoId;
    std::string_view name = ast_.name(id_node);
    if (name.empty()) return kNoId;
    uint64_t h = scoped_hash(name_hash(name), scope);
    SymbolId existing = table_.find(scope, name, h);
    if (existing != kNoId) {
      Symbol& sym = out_->symbols[existing];
      if (conflicts(sym.flags, flags, type_.typescript)) {
        const Node& n = ast_[id_node];
        out_->errors.push_back({n.start, n.end, "identifier has already been declared"});
      }
      sym.flags |= flags | meanings_of(flags);
      return existing;
    }
    const Node& n = ast_[id_node];
    const Node& d = ast_[decl];
    Symbol sym;
    sym.start = n.start;
    sym.end = n.end;
    if (name.data() != out_->source_.data() + n.start || name.size() != n.end - n.start) {
      out_->cooked_names_.push_back(name);
      sym.cooked_name = static_cast<uint32_t>(out_->cooked_names_.size());
    }
    sym.scope = scope;
    sym.flags = flags | meanings_of(flags);
    sym.declaration = decl;
    sym.declaration_kind = d.kind;
    sym.init_kind = init_kind;
    SymbolId sid = static_cast<SymbolId>(out_->symbols.size());
    out_->symbols.push_back(sym);
    out_->scopes[scope].has_symbols = true;
    table_.insert(h, sid);
    return sid;
  }

  const Ast& ast_;
  SourceType type_;
  Semantic* out_;
  SymbolTable table_;
  ScopeId scope_ = kNoId;
  NodeId scope_node_ = 0;  // the node of scope_
  std::vector<NodeId> names_;
  std::vector<uint8_t> ref_flags_;  // kRef... per reference, until resolution
  // Sloppy-mode block functions (JavaScript scripts only).
  bool sloppy_blocks_;
  std::vector<uint8_t> strict_;            // per scope
  std::vector<SymbolId> block_functions_;  // candidates, in declaration order
  std::vector<Symbol> hoisted_;            // aliases: scope = the var scope, declaration = the symbol
  std::optional<SymbolTable> hoisted_table_;
};

}  // namespace

size_t Semantic::memory_bytes() const {
  return scopes.capacity() * sizeof(Scope) + symbols.capacity() * sizeof(Symbol) +
         references.capacity() * sizeof(Reference) + errors.capacity() * sizeof(Diagnostic) +
         cooked_names_.capacity() * sizeof(std::string_view) +
         ref_begin_.capacity() * 4 + ref_ids_.capacity() * 4;
}

void Semantic::index_references() const {
  // A counting sort by symbol keeps source order.
  ref_begin_.assign(symbols.size() + 1, 0);
  for (const Reference& r : references)
    if (r.symbol != kNoId) ++ref_begin_[r.symbol + 1];
  for (size_t i = 1; i < ref_begin_.size(); ++i) ref_begin_[i] += ref_begin_[i - 1];
  ref_ids_.resize(ref_begin_.back());
  std::vector<uint32_t> fill(ref_begin_.begin(), ref_begin_.end() - 1);
  for (ReferenceId i = 0; i < references.size(); ++i) {
    SymbolId s = references[i].symbol;
    if (s != kNoId) ref_ids_[fill[s]++] = i;
  }
}

Semantic analyze_scopes(const Ast& ast, SourceType type) {
  Semantic out;
  out.source_ = ast.source();
  if (!ast.root()) {
    out.scopes.push_back({kNoId, 0, ScopeKind::kRoot, false});
    return out;
  }
  // The parser's counts are close upper bounds for JavaScript; TypeScript
  // also declares names that are no binding identifiers (enum members...).
  out.references.reserve(ast.reference_count());
  out.symbols.reserve(ast.binding_count());
  // About one scope for every two or three bindings (functions with their
  // parameters, blocks, classes); the tables live only while one file is
  // analysed, so they are not trimmed afterwards.
  out.scopes.reserve(16 + ast.binding_count() / 2);
  Binder binder(ast, type, &out);
  walk(ast, ast.root(), binder);
  binder.resolve();
  return out;
}

}  // namespace vrn::js
