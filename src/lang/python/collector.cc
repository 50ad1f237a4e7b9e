// The Python collector: one walk over a module's tree.
//
// The walk keeps its own stack of tasks instead of recursing, so that no
// depth of input (a chain of ten thousand `+`, say) can exhaust the call
// stack. A statement or expression is a task; so are the steps that must
// run between children: entering and leaving a definition's scope, raising
// and lowering the annotation depth, declaring assignment targets after the
// value was visited. Children are pushed in reverse so that they are met in
// source order, as a recursive visitor would meet them.
//
// A name read again by the same owner in the same way is one NameUse, at
// its first place: the graph reads uses as sets (edges from the owner,
// names read as members, names found in strings), and a module that reads
// `self` three thousand times would otherwise make three thousand records.
// Reference counts still count every read. Uses are kept in a compact form
// (a name borrowed from the text, an offset, the owner, a count) in lists
// that each thread reuses from file to file, and become NameUse records
// once, at the end, in a list of their exact size.
#include "lang/python/collector.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "finder/line_index.h"
#include "finder/position_cursor.h"
#include "lang/language.h"
#include "lang/python/ast.h"
#include "lang/python/collector_rules.h"
#include "lang/python/flat_index.h"
#include "lang/python/parser.h"
#include "lang/python/strings.h"
#include "lang/python/walker.h"
#include "support/memory.h"
#include "support/per_thread.h"
#include "support/text_hash.h"

namespace vrn {

namespace {

using py::Node;
using py::NodeId;
using py::NodeKind;
using py::Tree;

// The flags a caller may pass to declare; declare sets the others itself.
constexpr uint16_t kCallerFlags = 0x777;

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return short_text_hash(s); }
};
using NameSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

bool is_text_string(const Node& n) { return n.kind == NodeKind::kString && !(n.flags & py::kFlagBytes); }

// The value of a string literal written as one plain part without escapes
// (most are): its text between the quotes. Nothing for any other literal,
// whose value the string helpers decode.
std::optional<std::string_view> plain_literal_value(std::string_view raw) {
  size_t p = 0;
  while (p < raw.size() && (raw[p] == 'u' || raw[p] == 'U' || raw[p] == 'r' || raw[p] == 'R')) ++p;
  if (p >= raw.size() || (raw[p] != '\'' && raw[p] != '"')) return std::nullopt;
  const char quote = raw[p];
  const size_t q = raw.size() - p >= 6 && raw[p + 1] == quote && raw[p + 2] == quote ? 3 : 1;
  if (raw.size() < p + 2 * q) return std::nullopt;
  std::string_view content = raw.substr(p + q, raw.size() - p - 2 * q);
  // Another part, an escape or a quote inside: leave it to the decoder.
  if (content.find('\\') != std::string_view::npos || content.find(quote) != std::string_view::npos) {
    return std::nullopt;
  }
  return content;
}

bool is_name(const Tree& tree, NodeId id, std::string_view name) {
  return id && tree[id].kind == NodeKind::kName && tree.name(id) == name;
}

bool is_dunder(std::string_view name) {
  return name.size() >= 5 && name.starts_with("__") && name.ends_with("__");
}

// The names of `__all__`: every string of every list or tuple that a
// statement of the module body itself assigns, adds or annotates to it.
std::optional<NameSet> collect_all_names(const Tree& tree) {
  std::optional<NameSet> names;
  std::string value;
  for (NodeId s = tree[tree.root()].a; s; s = tree[s].next) {
    const Node& n = tree[s];
    NodeId v = 0;
    if (n.kind == NodeKind::kAssign) {
      for (NodeId t = n.a; t; t = tree[t].next) {
        if (is_name(tree, t, "__all__")) {
          v = n.b;
          break;
        }
      }
    } else if (n.kind == NodeKind::kAugAssign) {
      if (is_name(tree, n.a, "__all__")) v = n.b;
    } else if (n.kind == NodeKind::kAnnAssign) {
      if (is_name(tree, n.a, "__all__")) v = n.c;
    }
    if (!v || (tree[v].kind != NodeKind::kList && tree[v].kind != NodeKind::kTuple)) continue;
    if (!names) names.emplace();
    for (NodeId e = tree[v].a; e; e = tree[e].next) {
      if (is_text_string(tree[e]) && py::string_value(tree, e, &value)) names->insert(value);
    }
  }
  return names;
}

// A use before it becomes a NameUse: its first place and how often the
// owner reads the name that way.
struct RawUse {
  std::string_view name;  // into the text or the tree; see PythonCollector::use
  uint32_t offset;
  uint32_t owner;  // the owner's symbol id plus one; 0 at module level
  UseKind kind;
  uint32_t count;
};

// How often a declared name is read, plainly and as an attribute.
struct NameCount {
  std::string_view name;
  uint32_t identifier = 0;
  uint32_t member = 0;
};

enum class Op : uint8_t {
  Visit,          // a statement, expression or helper node
  Annotation,     // an expression visited with the annotation depth raised
  EndAnnotation,
  EnterScope,     // aux: the definition's symbol; node: 1 for a class
  LeaveScope,     // node: 1 for a class
  Targets,        // a list of assignment targets; aux: end offset
  Target,         // one assignment target; aux: end offset
  AugUse,         // the target of an augmented assignment, read first
};

struct Task {
  Op op;
  NodeId node;
  uint32_t aux = 0;
};

struct Scope {
  uint32_t symbol;
  std::optional<uint32_t> owner;  // the owner of the uses inside it
};

// The collector's working lists, kept by each thread from one file to the
// next so that a file costs no allocation per entry once they have grown.
struct Scratch {
  std::vector<Task> stack;
  std::vector<Scope> scopes;
  std::vector<uint32_t> classes;
  std::vector<Symbol> symbols;        // moved into the result at the end
  std::vector<uint32_t> symbol_scope;  // per symbol: its scope's symbol id plus one, 0 at module level
  FlatIndex declared;                  // symbols by (scope, name)
  std::vector<RawUse> uses;
  FlatIndex use_index;                 // uses by (name, owner, kind)
  std::vector<std::string> strings;    // identifier-like string values, first-seen order
  FlatIndex string_index;
  std::vector<NameCount> names;
  FlatIndex name_index;
  std::vector<uint32_t> kept_imports;  // see PythonCollector::keep_marked_import
  // Names of string annotations that differ from their source text: the
  // annotation's tree, which holds them, is gone before the uses are made.
  std::deque<std::string> owned_names;

  void clear() {
    stack.clear();
    scopes.clear();
    classes.clear();
    symbols.clear();
    symbol_scope.clear();
    declared.reset(64);
    uses.clear();
    use_index.reset(512);
    strings.clear();
    string_index.reset(64);
    kept_imports.clear();
    owned_names.clear();
  }
};

uint64_t use_hash(std::string_view name, uint32_t owner, UseKind kind) {
  return short_text_hash(name) ^ (owner * 0x9E3779B97F4A7C15ull) ^
         (static_cast<uint64_t>(kind) * 0xC2B2AE3D27D4EB4Full);
}

uint64_t decl_hash(std::string_view name, uint32_t scope) {
  return short_text_hash(name) ^ (static_cast<uint64_t>(scope) * 0x9E3779B97F4A7C15ull);
}

class PythonCollector {
 public:
  PythonCollector(const AnalyzeInput& input, const Tree& tree, const LineIndex& lines,
                  std::optional<NameSet> all_names, Scratch& scratch)
      : text_(input.text),
        tree_(tree),
        cursor_(lines),
        end_cursor_(lines),
        all_names_(std::move(all_names)),
        is_package_init_(input.rel_path.ends_with("__init__.py")),
        scratch_(scratch) {
    scratch_.clear();
  }

  FileAnalysis run();

 private:
  void push(Op op, NodeId node, uint32_t aux = 0) {
    if (node || op == Op::EndAnnotation || op == Op::LeaveScope || op == Op::EnterScope)
      stack_.push_back({op, node, aux});
  }
  // Pushes every list member from `first` on, so that `first` comes out first.
  void push_list(Op op, NodeId first, uint32_t aux = 0);
  void push_children(NodeId id);

  void visit_stmt(NodeId id, const Node& n);
  void visit_expr(NodeId id, const Node& n);
  void visit_function(NodeId id, const Node& n);
  void visit_class(NodeId id, const Node& n);
  void visit_import(const Node& n);
  void visit_import_from(NodeId id, const Node& n);
  void visit_string(NodeId id);
  void visit_subscript(NodeId id, const Node& n);
  void declare_target(NodeId id, uint32_t end);

  uint32_t declare(std::string_view name, SymbolKind kind, uint32_t start, uint32_t end, uint16_t flags_in);
  // `name` must outlive the collector: a view of the text or of the module's
  // tree (see Scratch::owned_names for the others).
  void use(std::string_view name, uint32_t offset, UseKind kind);
  uint16_t import_flags(std::string_view name, NodeId asname, bool noqa) const;
  void keep_marked_import(uint32_t symbol, bool noqa);
  // The module name of an import: `level` dots, then the dotted names from
  // `first` on (none when it is 0). A view of the text when it is written
  // as one piece there, else kept in the result's names.
  std::string_view dotted_name(NodeId first, uint32_t level);

  bool in_class_body() const { return !scopes_.empty() && !classes_.empty() && scopes_.back().symbol == classes_.back(); }
  std::optional<uint32_t> owner() const { return scopes_.empty() ? std::nullopt : scopes_.back().owner; }
  // The class whose body is being visited owns its uses.
  bool class_is_owner() const { return in_class_body() && scopes_.back().owner == scopes_.back().symbol; }
  uint32_t clamp(uint32_t offset) const { return offset < text_.size() ? offset : static_cast<uint32_t>(text_.size()); }
  void count_references();

  void finish_uses();

  std::string_view text_;
  const Tree& tree_;
  PositionCursor cursor_;      // starts and uses, met mostly in order
  PositionCursor end_cursor_;  // ends of declarations
  std::optional<NameSet> all_names_;
  bool is_package_init_;

  FileAnalysis out_;
  Scratch& scratch_;
  std::vector<Task>& stack_ = scratch_.stack;
  std::vector<Scope>& scopes_ = scratch_.scopes;
  std::vector<uint32_t>& classes_ = scratch_.classes;
  std::vector<Symbol>& symbols_ = scratch_.symbols;
  std::vector<RawUse>& uses_ = scratch_.uses;
  std::string value_;
  uint32_t annotation_depth_ = 0;
};

// Children are pushed in source order, then their run is reversed in place.
void PythonCollector::push_list(Op op, NodeId first, uint32_t aux) {
  const size_t mark = stack_.size();
  for (NodeId c = first; c; c = tree_[c].next) stack_.push_back({op, c, aux});
  std::reverse(stack_.begin() + static_cast<ptrdiff_t>(mark), stack_.end());
}

void PythonCollector::push_children(NodeId id) {
  const size_t mark = stack_.size();
  py::for_each_child(tree_, id, [&](NodeId c) { stack_.push_back({Op::Visit, c}); });
  std::reverse(stack_.begin() + static_cast<ptrdiff_t>(mark), stack_.end());
}

FileAnalysis PythonCollector::run() {
  push_list(Op::Visit, tree_[tree_.root()].a);
  while (!stack_.empty()) {
    const Task task = stack_.back();
    stack_.pop_back();
    switch (task.op) {
      case Op::Visit: {
        const Node& n = tree_[task.node];
        if (py::is_statement(n.kind)) visit_stmt(task.node, n);
        else visit_expr(task.node, n);
        break;
      }
      case Op::Annotation:
        ++annotation_depth_;
        stack_.push_back({Op::EndAnnotation, 0});
        stack_.push_back({Op::Visit, task.node});
        break;
      case Op::EndAnnotation:
        --annotation_depth_;
        break;
      case Op::EnterScope: {
        const uint16_t flags = symbols_[task.aux].flags;
        // A member owns its uses only when its class does: nothing reaches a
        // class defined inside a function, so the uses of its methods go to
        // the owner around the class, as those of any nested code do.
        const bool is_owner = (flags & SymbolFlags::TOP_LEVEL) ||
                              ((flags & SymbolFlags::CLASS_MEMBER) && class_is_owner());
        scopes_.push_back({task.aux, is_owner ? std::optional<uint32_t>(task.aux) : owner()});
        if (task.node) classes_.push_back(task.aux);
        break;
      }
      case Op::LeaveScope:
        scopes_.pop_back();
        if (task.node) classes_.pop_back();
        break;
      case Op::Targets:
        push_list(Op::Target, task.node, task.aux);
        break;
      case Op::Target:
        declare_target(task.node, task.aux);
        break;
      case Op::AugUse:
        if (tree_[task.node].kind == NodeKind::kName) use(tree_.name(task.node), tree_[task.node].start, UseKind::Identifier);
        break;
    }
  }
  count_references();
  for (uint32_t id : scratch_.kept_imports) symbols_[id].refs = std::max(symbols_[id].refs, 1u);
  finish_uses();
  out_.symbols.reserve(symbols_.size());
  for (Symbol& symbol : symbols_) out_.symbols.push_back(std::move(symbol));
  return std::move(out_);
}

void PythonCollector::finish_uses() {
  reserve_populated(&out_.uses, uses_.size() + scratch_.strings.size());
  for (const RawUse& raw : uses_) {
    NameUse& u = out_.uses.emplace_back();
    u.name = raw.name;
    if (raw.owner) u.enclosing = raw.owner - 1;
    u.position = cursor_.position(raw.offset);
    u.kind = raw.kind;
  }
  // Views of the scratch list, which no longer grows; finish_analysis
  // keeps them before the next file clears it.
  for (const std::string& name : scratch_.strings) {
    NameUse& u = out_.uses.emplace_back();
    u.name = name;
    u.kind = UseKind::StringLiteral;
  }
}

void PythonCollector::visit_stmt(NodeId id, const Node& n) {
  switch (n.kind) {
    case NodeKind::kFunctionDef:
      visit_function(id, n);
      return;
    case NodeKind::kClassDef:
      visit_class(id, n);
      return;
    case NodeKind::kAssign:
      push(Op::Targets, n.a, n.end);
      push(Op::Visit, n.b);
      return;
    case NodeKind::kAugAssign:
      push(Op::Target, n.a, n.end);
      push(Op::AugUse, n.a);
      push(Op::Visit, n.b);
      return;
    case NodeKind::kAnnAssign:
      push(Op::Target, n.a, n.end);
      push(Op::Annotation, n.b);
      push(Op::Visit, n.c);
      return;
    case NodeKind::kImport:
      visit_import(n);
      return;
    case NodeKind::kImportFrom:
      visit_import_from(id, n);
      return;
    default:
      push_children(id);
      return;
  }
}

void PythonCollector::visit_function(NodeId id, const Node& n) {
  uint16_t flags = 0;
  for (NodeId d = n.a; d; d = tree_[d].next) {
    const std::string name = decorator_name(tree_, d);
    if (!is_known_decorator(name)) flags |= SymbolFlags::DECORATED;
    if (name.find("abstractmethod") != std::string::npos) flags |= SymbolFlags::ABSTRACT;
    if (name.ends_with("override")) flags |= SymbolFlags::OVERRIDE;
  }
  const SymbolKind kind = in_class_body() ? SymbolKind::Method : SymbolKind::Function;
  // Decorators hold no declarations, so declaring before they are visited
  // keeps the symbols in order; their uses still belong to the owner around.
  const uint32_t symbol = declare(tree_.name(n.b), kind, tree_[n.b].start, n.end, flags);
  push(Op::LeaveScope, 0);
  push_list(Op::Visit, tree_.f(id));
  push(Op::Annotation, tree_.e(id));
  push_list(Op::Visit, tree_.d(id));
  push_list(Op::Visit, n.c);
  push(Op::EnterScope, 0, symbol);
  push_list(Op::Visit, n.a);
}

void PythonCollector::visit_class(NodeId id, const Node& n) {
  uint16_t flags = 0;
  for (NodeId d = n.a; d; d = tree_[d].next) {
    if (!is_known_decorator(decorator_name(tree_, d))) flags |= SymbolFlags::DECORATED;
  }
  const uint32_t symbol = declare(tree_.name(n.b), SymbolKind::Class, tree_[n.b].start, n.end, flags);
  push(Op::LeaveScope, 1);
  push_list(Op::Visit, tree_.e(id));
  push_list(Op::Visit, tree_.d(id));
  push_list(Op::Visit, n.c);
  push(Op::EnterScope, 1, symbol);
  push_list(Op::Visit, n.a);
}

uint16_t PythonCollector::import_flags(std::string_view name, NodeId asname, bool noqa) const {
  if (asname && tree_.name(asname) == name) return SymbolFlags::REEXPORT;
  return noqa ? SymbolFlags::REEXPORT : 0;
}

// A noqa mark says the import is meant to go unused. At module level that
// makes it an export; inside a definition, where nothing can export it (an
// availability check: «try: import PIL  # noqa»), the mark counts as its use.
void PythonCollector::keep_marked_import(uint32_t symbol, bool noqa) {
  if (noqa && !scopes_.empty()) scratch_.kept_imports.push_back(symbol);
}

void PythonCollector::visit_import(const Node& n) {
  for (NodeId alias = n.a; alias; alias = tree_[alias].next) {
    const Node& a = tree_[alias];
    const std::string_view module = dotted_name(a.a, 0);
    const std::string_view bound = a.b ? tree_.name(a.b) : tree_.name(a.a);
    const uint32_t binding_start = a.b ? tree_[a.b].start : tree_[a.a].start;
    const bool noqa = has_noqa_reexport(text_, a.start);
    const uint32_t symbol = declare(bound, SymbolKind::Import, binding_start, a.end, import_flags(module, a.b, noqa));
    keep_marked_import(symbol, noqa);
    Import imp;
    imp.specifier = module;
    imp.kind = ImportKind::Namespace;
    imp.binding = symbol;
    imp.position = cursor_.position(clamp(a.start));
    out_.imports.push_back(std::move(imp));
  }
}

std::string_view PythonCollector::dotted_name(NodeId first, uint32_t level) {
  if (level == 0 && first) {
    NodeId last = first;
    while (tree_[last].next) last = tree_[last].next;
    const uint32_t start = tree_[first].start, end = tree_[last].end;
    if (start < end && end <= text_.size()) {
      const std::string_view written = text_.substr(start, end - start);
      // «a.b» as written, not «a . b» nor a name spelled with escapes.
      bool plain = true;
      size_t at = 0;
      for (NodeId id = first; id && plain; id = tree_[id].next) {
        const std::string_view part = tree_.name(id);
        if (id != first) plain = at < written.size() && written[at++] == '.';
        plain = plain && written.substr(at, part.size()) == part;
        at += part.size();
      }
      if (plain && at == written.size()) return written;
    }
  }
  std::string name(level, '.');
  if (first) name += py::dotted_name(tree_, first);
  return out_.names.copy(name);
}

void PythonCollector::visit_import_from(NodeId id, const Node& n) {
  const std::string_view specifier = dotted_name(n.a, tree_.level(id));
  if (specifier == "__future__") return;
  for (NodeId alias = n.b; alias; alias = tree_[alias].next) {
    const Node& a = tree_[alias];
    const std::string_view name = tree_.name(a.a);
    Import imp;
    imp.specifier = specifier;
    if (name == "*") {
      imp.kind = ImportKind::StarReexport;
    } else {
      const std::string_view bound = a.b ? tree_.name(a.b) : name;
      const uint32_t binding_start = a.b ? tree_[a.b].start : tree_[a.a].start;
      imp.kind = ImportKind::Named;
      imp.imported_name = name;
      const bool noqa = has_noqa_reexport(text_, a.start);
      imp.binding = declare(bound, SymbolKind::Import, binding_start, n.end, import_flags(name, a.b, noqa));
      keep_marked_import(*imp.binding, noqa);
    }
    imp.position = cursor_.position(clamp(a.start));
    out_.imports.push_back(std::move(imp));
  }
}

void PythonCollector::declare_target(NodeId id, uint32_t end) {
  const Node& n = tree_[id];
  switch (n.kind) {
    case NodeKind::kStarred:
      push(Op::Target, n.a, end);
      return;
    case NodeKind::kList:
    case NodeKind::kTuple:
      push_list(Op::Target, n.a, end);
      return;
    case NodeKind::kName:
      // Names bound inside a function body are locals: nothing to declare.
      if (scopes_.empty()) declare(tree_.name(id), SymbolKind::Variable, n.start, end, 0);
      else if (in_class_body()) declare(tree_.name(id), SymbolKind::Property, n.start, end, 0);
      return;
    default:
      push(Op::Visit, id);
      return;
  }
}

void PythonCollector::visit_expr(NodeId id, const Node& n) {
  switch (n.kind) {
    case NodeKind::kCall: {
      const Node& callee = tree_[n.a];
      if ((callee.kind == NodeKind::kName || callee.kind == NodeKind::kAttribute) &&
          is_dynamic_call(tree_.name(n.a))) {
        out_.dynamic = true;
      }
      push_children(id);
      return;
    }
    case NodeKind::kString:
      if (!(n.flags & py::kFlagBytes)) visit_string(id);
      return;
    case NodeKind::kAttribute:
      use(tree_.name(id), tree_.attr_start(id), UseKind::Member);
      push(Op::Visit, n.a);
      return;
    case NodeKind::kSubscript:
      visit_subscript(id, n);
      return;
    case NodeKind::kName:
      if (static_cast<py::Ctx>(n.op) == py::Ctx::kLoad) use(tree_.name(id), n.start, UseKind::Identifier);
      return;
    case NodeKind::kParameter:
      // The annotation, then the default; the name is neither declared nor
      // a use.
      push(Op::Visit, n.c);
      push(Op::Annotation, n.b);
      return;
    default:
      push_children(id);
      return;
  }
}

void PythonCollector::visit_string(NodeId id) {
  if (annotation_depth_ == 0) {
    std::optional<std::string_view> value = plain_literal_value(tree_.raw(id));
    if (!value) {
      if (!py::string_value(tree_, id, &value_)) return;
      value = value_;
    }
    if (!is_identifier(*value)) return;
    std::vector<std::string>& strings = scratch_.strings;
    const uint64_t hash = short_text_hash(*value);
    if (scratch_.string_index.find(hash, [&](uint32_t i) { return strings[i] == *value; })) return;
    strings.emplace_back(*value);
    scratch_.string_index.insert(hash, static_cast<uint32_t>(strings.size() - 1),
                                 [&](uint32_t i) { return short_text_hash(strings[i]); });
    return;
  }
  // A string annotation: the names it holds are uses, at their place in the
  // file. A part that does not parse gives nothing.
  struct AnnotationNames {
    PythonCollector& c;
    const Tree& t;
    bool enter(NodeId nid, const Node& node, NodeId) {
      if (node.kind == NodeKind::kAttribute) c.use(name(nid, node), t.attr_start(nid), UseKind::Member);
      else if (node.kind == NodeKind::kName) c.use(name(nid, node), node.start, UseKind::Identifier);
      return true;
    }
    std::string_view name(NodeId nid, const Node& node) {
      if (!(node.flags & py::kFlagCooked)) return t.name(nid);  // a view of the file's text
      return c.scratch_.owned_names.emplace_back(t.name(nid));
    }
    void leave(NodeId, const Node&, NodeId) {}
  };
  for (const py::StringPart& part : py::string_parts(tree_, id)) {
    py::ParseResult r = py::parse_string_part(text_, part);
    if (!r.ok) continue;
    AnnotationNames names{*this, r.tree};
    py::walk(r.tree, r.tree.root(), names);
  }
}

void PythonCollector::visit_subscript(NodeId id, const Node& n) {
  const Node& key = tree_[n.b];
  if (is_text_string(key)) {
    py::string_value(tree_, n.b, &value_);
    use(scratch_.owned_names.emplace_back(value_), key.start, UseKind::Member);
  } else if (key.kind != NodeKind::kNumber && key.kind != NodeKind::kSlice &&
             tree_[n.a].kind != NodeKind::kName) {
    // obj.items[k]: which member is read depends on run-time values.
    out_.dynamic = true;
  }
  push_children(id);
}

uint32_t PythonCollector::declare(std::string_view name, SymbolKind kind, uint32_t start, uint32_t end,
                                  uint16_t flags_in) {
  uint16_t flags = flags_in & kCallerFlags;
  const bool in_class = in_class_body();
  if (scopes_.empty()) flags |= SymbolFlags::TOP_LEVEL;
  else if (in_class) flags |= SymbolFlags::CLASS_MEMBER;
  const bool listed = all_names_ && all_names_->contains(name);
  flags &= ~(SymbolFlags::PRIVATE | SymbolFlags::IMPLICIT_USE | SymbolFlags::IN_ALL);
  if (name.starts_with('_')) flags |= SymbolFlags::PRIVATE;
  if (is_dunder(name)) flags |= SymbolFlags::IMPLICIT_USE;
  if (listed) flags |= SymbolFlags::IN_ALL;

  std::optional<std::string_view> export_name;
  if (scopes_.empty()) {
    if (kind == SymbolKind::Import) {
      if (is_package_init_ || (flags & SymbolFlags::REEXPORT) || listed) export_name = name;
    } else if (all_names_) {
      if (listed) export_name = name;
    } else if (!(name.starts_with('_') && !is_package_init_)) {
      export_name = name;
    }
  }

  const Position end_pos = end_cursor_.position(clamp(end));
  const uint32_t scope = scopes_.empty() ? 0 : scopes_.back().symbol + 1;
  const uint64_t hash = decl_hash(name, scope);
  std::vector<uint32_t>& symbol_scope = scratch_.symbol_scope;
  auto same = [&](uint32_t i) { return symbol_scope[i] == scope && symbols_[i].name == name; };
  if (std::optional<uint32_t> found = scratch_.declared.find(hash, same)) {
    Symbol& s = symbols_[*found];
    s.end = end_pos;
    s.flags |= flags;
    if (!s.export_name && export_name) s.export_name.emplace(*export_name);
    return *found;
  }
  const auto id = static_cast<uint32_t>(symbols_.size());
  Symbol& s = symbols_.emplace_back();
  s.name = name;
  if (export_name) s.export_name.emplace(*export_name);
  if (in_class) s.parent = classes_.back();
  s.start = cursor_.position(clamp(start));
  s.end = end_pos;
  s.flags = flags;
  s.kind = kind;
  symbol_scope.push_back(scope);
  scratch_.declared.insert(hash, id, [&](uint32_t i) { return decl_hash(symbols_[i].name, symbol_scope[i]); });
  return id;
}

void PythonCollector::use(std::string_view name, uint32_t offset, UseKind kind) {
  const std::optional<uint32_t> o = owner();
  const uint32_t owner_key = o ? *o + 1 : 0;
  const uint64_t hash = use_hash(name, owner_key, kind);
  auto same = [&](uint32_t i) {
    const RawUse& u = uses_[i];
    return u.owner == owner_key && u.kind == kind && u.name == name;
  };
  if (std::optional<uint32_t> found = scratch_.use_index.find(hash, same)) {
    ++uses_[*found].count;
    return;
  }
  uses_.push_back({name, clamp(offset), owner_key, kind, 1});
  scratch_.use_index.insert(hash, static_cast<uint32_t>(uses_.size() - 1), [&](uint32_t i) {
    const RawUse& u = uses_[i];
    return use_hash(u.name, u.owner, u.kind);
  });
}

// Per name across the whole file: members count the reads through an
// attribute, everything else the plain reads. Only declared names are
// counted, so the table stays as small as the file's symbol list.
void PythonCollector::count_references() {
  std::vector<NameCount>& names = scratch_.names;
  FlatIndex& index = scratch_.name_index;
  names.clear();
  index.reset(symbols_.size());
  auto find = [&](std::string_view name, uint64_t hash) -> NameCount* {
    std::optional<uint32_t> i = index.find(hash, [&](uint32_t k) { return names[k].name == name; });
    return i ? &names[*i] : nullptr;
  };
  for (const Symbol& s : symbols_) {
    const uint64_t hash = short_text_hash(s.name);
    if (find(s.name, hash)) continue;
    names.push_back({s.name});
    index.insert(hash, static_cast<uint32_t>(names.size() - 1), [&](uint32_t k) { return short_text_hash(names[k].name); });
  }
  for (const RawUse& u : uses_) {
    if (u.kind == UseKind::StringLiteral) continue;
    NameCount* c = find(u.name, short_text_hash(u.name));
    if (!c) continue;
    if (u.kind == UseKind::Identifier) c->identifier += u.count;
    else c->member += u.count;
  }
  for (Symbol& s : symbols_) {
    const NameCount& c = *find(s.name, short_text_hash(s.name));
    const bool member = s.kind == SymbolKind::Method || s.kind == SymbolKind::Property || s.kind == SymbolKind::EnumMember;
    s.refs = member ? c.member : c.identifier;
  }
}

}  // namespace

FileAnalysis analyze_python(const AnalyzeInput& input) {
  py::ParseResult parsed = py::parse_module(input.text);
  if (!parsed.ok) {
    FileAnalysis unparsed;
    unparsed.unparsed = true;
    return unparsed;
  }
  const LineIndex lines(input.text);
  Scratch& scratch = per_thread<Scratch>();
  PythonCollector collector(input, parsed.tree, lines, collect_all_names(parsed.tree), scratch);
  FileAnalysis result = collector.run();
  // The tree and the scratch lists go on to the next file.
  finish_analysis(&result);
  return result;
}

}  // namespace vrn
