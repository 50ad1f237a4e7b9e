#include "lang/javascript/semantic/semantic.h"

#include <cstring>

#include "lang/javascript/walker.h"

namespace vrn::js {

namespace {

uint64_t name_hash(std::string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  h = (h ^ tail ^ s.size()) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 29);
}

// The table key: a name in a scope.
uint64_t scoped_hash(uint64_t name_hash, uint32_t scope) {
  uint64_t h = name_hash ^ (static_cast<uint64_t>(scope) * 0xC2B2AE3D27D4EB4Full);
  return h ^ (h >> 31);
}

// Open addressing from (scope, name) to a symbol id.
class SymbolTable {
 public:
  SymbolTable(const std::vector<Symbol>* symbols, size_t expected) : symbols_(symbols) {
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
        if (sym.scope == scope && sym.name == name) return s.symbol;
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
      place(scoped_hash(name_hash(sym.name), sym.scope), s.symbol);
    }
  }

  const std::vector<Symbol>* symbols_;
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

class Binder {
 public:
  Binder(const Ast& ast, SourceType type, Semantic* out)
      : ast_(ast), type_(type), out_(out), table_(&out->symbols, ast.binding_count()) {}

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
        out_->references.push_back({id, n.start, scope_, kNoId, flags});
        break;
      }
      case NodeKind::kFunctionDeclaration:
        if (n.a) declare(scope_, n.a, kSymFunction | ambient(n), id, NodeKind::kInvalid);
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
    if (scope_ != kNoId && out_->scopes[scope_].node == id) scope_ = out_->scopes[scope_].parent;
  }

  void resolve() {
    std::vector<Scope>& scopes = out_->scopes;
    // Lookups skip scopes without symbols.
    std::vector<ScopeId> nearest(scopes.size(), kNoId);
    for (ScopeId s = 0; s < scopes.size(); ++s) {
      ScopeId p = scopes[s].parent;
      nearest[s] = scopes[s].symbol_count ? s : (p == kNoId ? kNoId : nearest[p]);
    }
    for (Reference& r : out_->references) {
      std::string_view name = ast_.name(r.node);
      uint64_t nh = name_hash(name);
      uint32_t want = 0;
      if (r.flags & kRefValue) want |= kMeaningValue;
      if (r.flags & kRefType) want |= kMeaningType | kMeaningNamespace;
      for (ScopeId s = nearest[r.scope]; s != kNoId;) {
        SymbolId found = table_.find(s, name, scoped_hash(nh, s));
        if (found != kNoId && (out_->symbols[found].flags & want)) {
          r.symbol = found;
          break;
        }
        ScopeId p = scopes[s].parent;
        s = p == kNoId ? kNoId : nearest[p];
      }
    }
    // Group references by symbol (counting sort keeps source order).
    std::vector<uint32_t>& begin = out_->ref_begin_;
    begin.assign(out_->symbols.size() + 1, 0);
    for (const Reference& r : out_->references)
      if (r.symbol != kNoId) ++begin[r.symbol + 1];
    for (size_t i = 1; i < begin.size(); ++i) begin[i] += begin[i - 1];
    out_->ref_ids_.resize(begin.back());
    std::vector<uint32_t> fill(begin.begin(), begin.end() - 1);
    for (ReferenceId i = 0; i < out_->references.size(); ++i) {
      SymbolId s = out_->references[i].symbol;
      if (s != kNoId) out_->ref_ids_[fill[s]++] = i;
    }
  }

 private:
  uint32_t ambient(const Node& n) const { return (n.flags & kFlagDeclare) ? static_cast<uint32_t>(kSymAmbient) : 0u; }

  void push_scope(ScopeKind kind, NodeId node) {
    out_->scopes.push_back({scope_, node, kind, 0});
    scope_ = static_cast<ScopeId>(out_->scopes.size() - 1);
  }

  ScopeId var_scope() const {
    ScopeId s = scope_;
    while (s != kNoId) {
      ScopeKind k = out_->scopes[s].kind;
      if (k == ScopeKind::kRoot || k == ScopeKind::kFunction || k == ScopeKind::kStaticBlock ||
          k == ScopeKind::kModuleBlock)
        return s;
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

  void declare(ScopeId scope, NodeId id_node, uint32_t flags, NodeId decl, NodeKind init_kind) {
    if (!id_node || scope == kNoId) return;
    std::string_view name = ast_.name(id_node);
    if (name.empty()) return;
    uint64_t h = scoped_hash(name_hash(name), scope);
    SymbolId existing = table_.find(scope, name, h);
    if (existing != kNoId) {
      Symbol& sym = out_->symbols[existing];
      if (conflicts(sym.flags, flags, type_.typescript)) {
        const Node& n = ast_[id_node];
        out_->errors.push_back({n.start, n.end, "identifier has already been declared"});
      }
      sym.flags |= flags | meanings_of(flags);
      return;
    }
    const Node& n = ast_[id_node];
    const Node& d = ast_[decl];
    Symbol sym;
    sym.name = name;
    sym.start = n.start;
    sym.end = n.end;
    sym.scope = scope;
    sym.flags = flags | meanings_of(flags);
    sym.declaration = decl;
    sym.declaration_kind = d.kind;
    sym.declaration_start = d.start;
    sym.declaration_end = d.end;
    sym.init_kind = init_kind;
    SymbolId sid = static_cast<SymbolId>(out_->symbols.size());
    out_->symbols.push_back(sym);
    ++out_->scopes[scope].symbol_count;
    table_.insert(h, sid);
  }

  const Ast& ast_;
  SourceType type_;
  Semantic* out_;
  SymbolTable table_;
  ScopeId scope_ = kNoId;
  std::vector<NodeId> names_;
};

}  // namespace

size_t Semantic::memory_bytes() const {
  return scopes.capacity() * sizeof(Scope) + symbols.capacity() * sizeof(Symbol) +
         references.capacity() * sizeof(Reference) + ref_begin_.capacity() * 4 + ref_ids_.capacity() * 4;
}

Semantic analyze_scopes(const Ast& ast, SourceType type) {
  Semantic out;
  if (!ast.root()) {
    out.scopes.push_back({kNoId, 0, ScopeKind::kRoot, 0});
    out.ref_begin_.assign(1, 0);
    return out;
  }
  out.references.reserve(ast.reference_count());
  // Bindings are over-counted (speculative parses count twice): a quarter
  // is a fair first size.
  out.symbols.reserve(ast.binding_count() / 4);
  Binder binder(ast, type, &out);
  walk(ast, ast.root(), binder);
  binder.resolve();
  return out;
}

}  // namespace vrn::js
