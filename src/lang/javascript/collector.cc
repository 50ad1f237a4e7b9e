/*
 * Gathers, from one parsed JavaScript or TypeScript file, the names it reads, the string values
 * that look like names or short paths, its imports (static require, require.resolve,
 * import.meta.glob, path strings with a module extension) and its CommonJS exports, and adds a
 * symbol for each class member. enter_node and leave_node must be called in pairs around each
 * node's children: declarations, members and classes push onto decl_stack_, class_stack_ and
 * class_owner_stack_ on entry and pop on leave, and every recorded use is charged to the owner at
 * the top of decl_stack_. Reads inside a top-level declaration are charged to it; reads inside
 * nested declarations inherit the nearest enclosing owner. number_key_name turns numeric property
 * keys into the text JavaScript would use as the key, so `0x10` and `16` name the same member.
 */
#include "lang/javascript/collector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "lang/javascript/template_glob.h"
#include "lang/language.h"
#include "support/path.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

using js::Node;
using js::NodeId;
using js::NodeKind;

namespace {

// Member names that the language runtime calls by itself.
constexpr std::string_view kImplicitMembers[] = {
    "then", "next", "catch", "throw", "toJSON", "return", "valueOf", "finally", "dispose", "toString", "constructor",
};

// Extensions that make a string a module path rather than a name.
constexpr std::string_view kModuleExtensions[] = {
    "ts", "js", "tsx", "mts", "cts", "jsx", "mjs", "cjs", "vue", "astro", "svelte",
};

// Only the text after the last '.' is tested, so "a.d.ts" matches on "ts" while "foo." gives an
// empty extension and no match.
bool has_module_extension(std::string_view text) {
  size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = text.substr(dot + 1);
  return std::find(std::begin(kModuleExtensions), std::end(kModuleExtensions), ext) != std::end(kModuleExtensions);
}

// A path segment made only of letters, digits and _ $ + - . [ ].
bool is_path_segment(std::string_view s) {
  if (s.empty()) return false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c < 0x80) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '$' || c == '+' || c == '-' || c == '.' || c == '[' || c == ']';
      if (!ok) return false;
      ++i;
      continue;
    }
    // decode_utf8 moves i past the whole code point, so the loop advances without a separate
    // increment on this path.
    char32_t cp = decode_utf8(s, &i);
    if (!is_alphabetic(cp) && !is_numeric(cp)) return false;
  }
  return true;
}

// is_identifier, without decoding when the text is ASCII.
bool identifier_like(std::string_view v) {
  // Texts over 100 bytes never count; the first non-ASCII byte hands the whole text to
  // is_identifier, and a digit is accepted only after the first character.
  if (v.empty() || v.size() > 100) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    unsigned char c = v[i];
    if (c >= 0x80) return is_identifier(v);
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || (i > 0 && c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

bool is_class(NodeKind k) { return k == NodeKind::kClassDeclaration || k == NodeKind::kClassExpression; }

bool is_implicit_member(std::string_view name) {
  // The "[Symbol." prefix matches the names member_key_name builds for well-known symbol keys.
  return name.starts_with("[Symbol.") ||
         std::find(std::begin(kImplicitMembers), std::end(kImplicitMembers), name) != std::end(kImplicitMembers);
}

}  // namespace

namespace {

// The decimal digits of an integer written in `base`, exactly: BigInt keys
// keep every digit.
std::string exact_integer_text(std::string_view digits, int base) {
  // Each input digit multiplies the whole decimal number by base and adds the digit, carrying
  // upward; "ff" in base 16 gives [5,1] (15) after the first digit and [5,5,2], read out as "255",
  // after the second.
  std::vector<uint8_t> decimal{0};  // least significant digit first
  for (char c : digits) {
    // OR-ing 0x20 lowercases an ASCII letter, so 'F' and 'f' both map to 15.
    int carry = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    for (uint8_t& d : decimal) {
      int v = d * base + carry;
      d = static_cast<uint8_t>(v % 10);
      carry = v / 10;
    }
    for (; carry; carry /= 10) decimal.push_back(static_cast<uint8_t>(carry % 10));
  }
  std::string out;
  for (auto it = decimal.rbegin(); it != decimal.rend(); ++it) out += static_cast<char>('0' + *it);
  return out;
}

// A finite, non-negative value as JavaScript prints it: the shortest digits
// that read back to the value, in fixed notation from 1e-6 up to 1e21 and
// as d.ddde+n or d.ddde-n outside.
std::string js_number_text(double value) {
  // Zero is handled first because its scientific form would not fit the digit and exponent
  // handling below.
  if (value == 0) return "0";
  char buf[64];
  // With no precision given, to_chars writes the shortest digits that read back exactly; 150
  // becomes "1.5e+02".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  // A failed conversion leaves the view empty, and since it then holds no 'e' the function returns
  // an empty string.
  std::string_view text(buf, ec == std::errc() ? end - buf : 0);
  size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  std::string_view exponent = text.substr(e + 1);
  if (exponent.starts_with('+')) exponent.remove_prefix(1);
  int exp = 0;
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), exp);
  const int n = exp + 1;  // the decimal point sits after n digits
  const int k = static_cast<int>(digits.size());
  // For 150 the digits are "15" and n is 3, giving "150"; 1.5 gives n 1 and "1.5"; 1e-6 gives n -5
  // and "0.000001"; 1e-7 (n -6) and 1e21 (n 22) fall through to "1e-7" and "1e+21".
  if (k <= n && n <= 21) return digits + std::string(n - k, '0');
  if (0 < n && n <= 21) return digits.substr(0, n) + "." + digits.substr(n);
  if (-6 < n && n <= 0) return "0." + std::string(-n, '0') + digits;
  std::string out = digits.substr(0, 1);
  if (k > 1) out.append(".").append(digits, 1);
  out += n - 1 < 0 ? "e-" : "e+";
  out += std::to_string(std::abs(n - 1));
  return out;
}

}  // namespace

// Underscores go first, then a trailing 'n' marks a BigInt; "0x1_0" becomes "0x10", read in base
// 16 as 16 and written "16".
std::string number_key_name(std::string_view raw) {
  std::string digits;
  digits.reserve(raw.size());
  for (char c : raw)
    if (c != '_') digits += c;
  bool bigint = !digits.empty() && digits.back() == 'n';
  if (bigint) digits.pop_back();
  double value = 0;
  int base = 0;
  // More than two characters are required so a bare "0x" or "0b" is not taken as a prefix.
  if (digits.size() > 2 && digits[0] == '0') {
    char p = digits[1] | 0x20;
    base = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 0;
  }
  size_t first_digit = 2;
  // A leading 0 followed only by the digits 0-7 is read as octal, so "010" gives "8"; "09" or
  // "0.5" fail the test and go to strtod instead.
  if (base == 0 && digits.size() > 1 && digits[0] == '0' &&
      std::all_of(digits.begin() + 1, digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
    base = 8;  // legacy octal
    first_digit = 1;
  }
  if (bigint) {
    // BigInt keys never pass through a double, so "12345678901234567890n" keeps all twenty digits
    // where the double path would round them.
    return base == 0 ? exact_integer_text(digits, 10)
                     : exact_integer_text(std::string_view(digits).substr(first_digit), base);
  }
  if (base != 0) {
    // The value is built in a double, so large hex, octal or binary keys round as the double
    // arithmetic rounds.
    for (size_t i = first_digit; i < digits.size(); ++i) {
      char c = digits[i];
      int d = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      value = value * base + d;
    }
  } else {
    // strtod also reads fractions and exponents: "1e3" becomes 1000 and prints as "1000".
    value = std::strtod(digits.c_str(), nullptr);
  }
  // A literal beyond the double range, such as "1e400", becomes the key "Infinity".
  if (std::isinf(value)) return "Infinity";
  return js_number_text(value);
}

Collector::Collector(const js::Ast& ast, CollectorOutput output, const OffsetMap& symbol_by_offset,
                     const OffsetSet& export_specifier_offsets)
    : ast_(ast),
      out_(output),
      cursor_(*output.lines),
      symbol_by_offset_(symbol_by_offset),
      export_specifier_offsets_(export_specifier_offsets) {
  decl_stack_.reserve(32);
  // Most files name a few modules and strings: room for those at once.
  string_names.reserve(16);
  imports.reserve(8);
  // Files have about one use for every four or five nodes.
  out_.uses->reserve(out_.uses->size() + ast.size() / 3);
}

void Collector::push_decl(uint32_t symbol, bool is_owner) {
  // An owner entry names itself; any other entry inherits the owner of the entry below it, or none
  // at the bottom of the stack.
  std::optional<uint32_t> owner = is_owner ? std::optional<uint32_t>(symbol)
                                  : decl_stack_.empty() ? std::nullopt
                                                        : decl_stack_.back().owner;
  decl_stack_.push_back({symbol, owner});
}

// Names built in local strings (number keys, joined paths, symbol keys) are routed through
// owned_.copy so the stored views do not point at those temporaries.
std::string_view Collector::keep(std::string_view text) { return owned_.copy(text); }

bool Collector::is_identifier_named(NodeId id, std::string_view name) const {
  return id && ast_[id].kind == NodeKind::kIdentifierReference && ast_.name(id) == name;
}

void Collector::add_use(std::string_view name, uint32_t offset, UseKind kind) {
  // The offset is clamped to the text length before cursor_ turns it into a position.
  out_.uses->push_back(NameUse{name, decl_stack_.empty() ? OptionalId() : OptionalId(decl_stack_.back().owner),
                               cursor_.position(std::min(offset, out_.text_length)), kind});
}

void Collector::add_string_name(std::string_view name) {
  // A name is appended only when the set reports it as newly inserted, so string_names keeps
  // first-seen order without duplicates.
  if (string_name_set_.insert(name)) string_names.push_back(name);
}

bool Collector::enter_node(NodeId id, const Node& n, NodeId parent) {
  switch (n.kind) {
    case NodeKind::kIdentifierReference:
      // Identifiers inside export specifiers and those already taken as CommonJS export values are
      // not counted as reads.
      if (export_specifier_offsets_.contains(n.start)) break;
      if (!skipped_references.empty() && skipped_references.contains(n.start)) break;
      add_use(ast_.name(id), n.start, UseKind::Identifier);
      break;
    case NodeKind::kStaticMemberExpression:
    case NodeKind::kPrivateMemberExpression:
      // Node b is the property name; the use is placed at the name, not at the start of the whole
      // expression.
      add_use(ast_.name(n.b), ast_[n.b].start, UseKind::Member);
      break;
    case NodeKind::kComputedMemberExpression:
      // obj["name"] counts as a read of member name; any other computed key cannot be resolved, so
      // the file is marked dynamic.
      if (ast_[n.b].kind == NodeKind::kStringLiteral) {
        add_use(ast_.name(n.b), ast_[n.b].start, UseKind::Member);
      } else {
        dynamic = true;
      }
      break;
    case NodeKind::kCallExpression:
      call(n);
      break;
    case NodeKind::kAssignmentExpression:
      assignment(n);
      break;
    case NodeKind::kTSExportAssignment:
      // «export = x» is TypeScript's «module.exports = x»; inside a
      // «declare module» block it describes another module.
      if (ast_[parent].kind == NodeKind::kProgram) add_commonjs_export("default", n.a);
      break;
    case NodeKind::kVariableDeclarator:
      // This runs when the declarator is entered, before its initializer call is visited, so
      // consumed_requires_ already holds that call when call() reaches it and no second Bare
      // import is added.
      require_declarator(n);
      push_declaration(n);
      break;
    case NodeKind::kMethodDefinition: {
      uint16_t flags = 0;
      // Node a holds the member's decorators when present.
      if (n.a) flags |= SymbolFlags::DECORATED;
      if (n.flags & js::kFlagOverride) flags |= SymbolFlags::OVERRIDE;
      if (n.flags & js::kFlagAbstract) flags |= SymbolFlags::ABSTRACT;
      add_class_member(n, SymbolKind::Method, flags);
      break;
    }
    case NodeKind::kPropertyDefinition: {
      uint16_t flags = 0;
      if (n.a) flags |= SymbolFlags::DECORATED;
      if (n.flags & js::kFlagOverride) flags |= SymbolFlags::OVERRIDE;
      add_class_member(n, SymbolKind::Property, flags);
      break;
    }
    case NodeKind::kAccessorProperty:
      add_class_member(n, SymbolKind::Property, 0);
      break;
    case NodeKind::kImportExpression:
      import_expression(n);
      break;
    case NodeKind::kStringLiteral:
      string_literal(id, n);
      break;
    case NodeKind::kJsxIdentifier: {
      std::string_view name = ast_.name(id);
      // Only capitalized JSX names count as reads, since lowercase tags name intrinsic elements
      // rather than bindings.
      if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') add_use(name, n.start, UseKind::Identifier);
      break;
    }
    case NodeKind::kJsxClosingElement:
      // The opening tag already counted the element's name.
      return false;
    default:
      // Every class kind pushes onto class_owner_stack_ whether or not it is recorded, matching
      // the unconditional pop in leave_node.
      if (kDeclarationKinds[static_cast<size_t>(n.kind)]) push_declaration(n);
      if (is_class(n.kind)) class_owner_stack_.push_back(is_owner_class(n));
      break;
  }
  return true;
}

// A class is an owner when it is a recorded top-level declaration. The
// members of any other class (one declared in a function, an anonymous or
// expression class) are reached by nothing of their own, so what they read
// is charged to the owner around the class instead.
bool Collector::is_owner_class(const Node& n) const {
  // The key is the class name's start, or the class node's own start when anonymous.
  std::optional<uint32_t> symbol = symbol_by_offset_.find(declaration_key(n));
  return symbol && (*out_.symbols)[*symbol].has(SymbolFlags::TOP_LEVEL);
}

void Collector::leave_node(const Node& n) {
  // Each pop here must mirror a push made on entry; recorded declarations pushed onto decl_stack_
  // (and classes onto class_stack_) only when their key was found, while members always pushed in
  // add_class_member.
  if (is_class(n.kind)) class_owner_stack_.pop_back();
  if (kDeclarationKinds[static_cast<size_t>(n.kind)]) {
    if (symbol_by_offset_.find(declaration_key(n))) {
      decl_stack_.pop_back();
      if (is_class(n.kind)) class_stack_.pop_back();
    }
  } else if (n.kind == NodeKind::kMethodDefinition || n.kind == NodeKind::kPropertyDefinition ||
             n.kind == NodeKind::kAccessorProperty) {
    decl_stack_.pop_back();
  }
}

// A declaration whose symbol is recorded owns what is read inside it when
// it is top-level.
void Collector::push_declaration(const Node& n) {
  std::optional<uint32_t> symbol = symbol_by_offset_.find(declaration_key(n));
  if (!symbol) return;
  // The symbol becomes an owner only when it is flagged TOP_LEVEL; otherwise it inherits the
  // enclosing owner.
  push_decl(*symbol, (*out_.symbols)[*symbol].has(SymbolFlags::TOP_LEVEL));
  if (is_class(n.kind)) class_stack_.push_back(*symbol);
}

// The start of a declaration's name: what symbol_by_offset is keyed by.
uint32_t Collector::declaration_key(const Node& n) const {
  // Variable keys come from the bound identifier, function keys from node a and class keys from
  // node b, each falling back to the node's own start when that child is absent.
  switch (n.kind) {
    case NodeKind::kVariableDeclarator: {
      NodeId binding = n.a;
      while (binding && ast_[binding].kind == NodeKind::kAssignmentPattern) binding = ast_[binding].a;
      if (binding && ast_[binding].kind == NodeKind::kBindingIdentifier) return ast_[binding].start;
      return n.start;
    }
    case NodeKind::kFunctionDeclaration:
    case NodeKind::kFunctionExpression:
      return n.a ? ast_[n.a].start : n.start;
    case NodeKind::kClassDeclaration:
    case NodeKind::kClassExpression:
      return n.b ? ast_[n.b].start : n.start;
    default:  // enum, type alias, interface
      return n.a ? ast_[n.a].start : n.start;
  }
}

std::optional<std::string_view> Collector::first_literal_argument(const Node& call) const {
  // Node c is the call's first argument.
  NodeId arg = call.c;
  if (!arg) return std::nullopt;
  const Node& a = ast_[arg];
  if (a.kind == NodeKind::kStringLiteral) return ast_.name(arg);
  if (a.kind == NodeKind::kTemplateLiteral) {
    NodeId first = a.a;
    // A template with more than one element has substitutions and so no fixed text.
    if (!first || ast_[first].next) return std::nullopt;  // has substitutions
    // With an invalid escape the cooked text is unusable, so the raw text is returned instead.
    return (ast_[first].flags & js::kFlagInvalidEscape) ? ast_.raw(first) : ast_.name(first);
  }
  return std::nullopt;
}

void Collector::call(const Node& n) {
  const Node& callee = ast_[n.a];
  // The glob branch needs both import.meta as the object and an argument.
  if (callee.kind == NodeKind::kStaticMemberExpression && ast_[callee.a].kind == NodeKind::kMetaProperty && n.c) {
    std::string_view property = ast_.name(callee.b);
    if (property == "glob" || property == "globEager") {
      std::vector<std::string_view> patterns;
      const Node& arg = ast_[n.c];
      if (arg.kind == NodeKind::kStringLiteral) {
        patterns.push_back(ast_.name(n.c));
      } else if (arg.kind == NodeKind::kArrayExpression) {
        for (NodeId e = arg.a; e; e = ast_[e].next)
          if (ast_[e].kind == NodeKind::kStringLiteral) patterns.push_back(ast_.name(e));
      }
      for (std::string_view pattern : patterns) {
        // Negated patterns only exclude files, so they add no import.
        if (pattern.starts_with('!')) continue;
        // "./x/*", "../x/*" beside the importer; "/src/*" at the project's root.
        auto base = glob_base(pattern);
        // Only patterns whose base is empty or starts with '.' or '/' are kept, per the comment
        // above.
        if (!base || (!base->first.empty() && base->first[0] != '.' && base->first[0] != '/')) continue;
        imports.push_back({pattern, ImportKind::Glob, {}, std::nullopt, n.start});
      }
      return;
    }
  }
  if (is_identifier_named(n.a, "eval")) {
    dynamic = true;
    return;
  }
  if (is_identifier_named(n.a, "require")) {
    std::optional<std::string_view> specifier = first_literal_argument(n);
    // A require whose argument is not a fixed string could load anything, so the file is marked
    // dynamic.
    if (!specifier) {
      dynamic = true;
    } else if (!consumed_requires_.contains(n.start)) {
      imports.push_back({*specifier, ImportKind::Bare, {}, std::nullopt, n.start});
    }
    return;
  }
  if (callee.kind == NodeKind::kStaticMemberExpression && is_identifier_named(callee.a, "require") &&
      ast_.name(callee.b) == "resolve") {
    if (std::optional<std::string_view> specifier = first_literal_argument(n))
      imports.push_back({*specifier, ImportKind::Bare, {}, std::nullopt, n.start});
  }
}

// `const x = require('m')` gives a Namespace import bound at x, `const y = require('m').p` a Named
// import of p bound at y, and `const {a, b: c, ...r} = require('m')` Named a at a, Named b at c
// and an unbound Namespace for the rest element.
void Collector::require_declarator(const Node& declarator) {
  if (!declarator.b) return;
  NodeId call_id = declarator.b;
  std::string_view property;
  const Node* init = &ast_[call_id];
  if (init->kind == NodeKind::kStaticMemberExpression) {
    property = ast_.name(init->b);
    call_id = init->a;
    init = &ast_[call_id];
  }
  if (init->kind != NodeKind::kCallExpression || !is_identifier_named(init->a, "require")) return;
  std::optional<std::string_view> specifier = first_literal_argument(*init);
  if (!specifier) return;
  uint32_t at = init->start;
  consumed_requires_.insert(at);
  const Node& binding = ast_[declarator.a];
  if (binding.kind == NodeKind::kBindingIdentifier) {
    if (property.empty()) {
      imports.push_back({*specifier, ImportKind::Namespace, {}, binding.start, at});
    } else {
      imports.push_back({*specifier, ImportKind::Named, property, binding.start, at});
    }
    return;
  }
  if (binding.kind != NodeKind::kObjectPattern || !property.empty()) {
    // Array patterns, and object patterns over `require('m').p`, cannot be followed by member
    // name, so the whole module is taken as used.
    imports.push_back({*specifier, ImportKind::Namespace, {}, std::nullopt, at});
    return;
  }
  for (NodeId p = binding.a; p; p = ast_[p].next) {
    const Node& prop = ast_[p];
    if (prop.kind == NodeKind::kRestElement) {
      imports.push_back({*specifier, ImportKind::Namespace, {}, std::nullopt, at});
      continue;
    }
    if (prop.kind != NodeKind::kBindingProperty || (prop.flags & js::kFlagComputed)) continue;
    std::optional<std::string_view> key = static_name(prop.a);
    if (!key) continue;
    std::optional<uint32_t> bound;
    // A property with a default value is not a plain identifier binding, so its import keeps no
    // bound offset.
    if (prop.b && ast_[prop.b].kind == NodeKind::kBindingIdentifier) bound = ast_[prop.b].start;
    imports.push_back({*specifier, ImportKind::Named, *key, bound, at});
  }
}

void Collector::add_commonjs_export(std::string_view name, NodeId value) {
  CommonJsExport e{name, std::nullopt};
  if (value && ast_[value].kind == NodeKind::kIdentifierReference) {
    // The identifier is marked so enter_node does not also count it as a read; its name is
    // recorded as the export's local.
    skipped_references.insert(ast_[value].start);
    e.local = ast_.name(value);
  }
  commonjs_exports.push_back(e);
}

void Collector::assignment(const Node& n) {
  // Exports are taken only outside every recorded declaration, so assignments inside functions or
  // classes are ignored.
  if (!decl_stack_.empty()) return;
  const Node& target = ast_[n.a];
  if (target.kind != NodeKind::kStaticMemberExpression) return;
  std::string_view property = ast_.name(target.b);
  const Node& object = ast_[target.a];
  bool module_exports_object = object.kind == NodeKind::kStaticMemberExpression &&
                               is_identifier_named(object.a, "module") && ast_.name(object.b) == "exports";
  // `exports.x = v` and `module.exports.x = v` both export x.
  if (module_exports_object || is_identifier_named(target.a, "exports")) {
    add_commonjs_export(property, n.b);
    return;
  }
  if (!is_identifier_named(target.a, "module") || property != "exports") return;
  const Node& value = ast_[n.b];
  // `module.exports = {a, b: c}` exports a and b by name; any other value becomes the default
  // export.
  if (value.kind != NodeKind::kObjectExpression) {
    add_commonjs_export("default", n.b);
    return;
  }
  for (NodeId p = value.a; p; p = ast_[p].next) {
    const Node& prop = ast_[p];
    if (prop.kind != NodeKind::kProperty || (prop.flags & js::kFlagComputed)) continue;
    if (std::optional<std::string_view> key = static_name(prop.a)) add_commonjs_export(*key, prop.b);
  }
}

void Collector::import_expression(const Node& n) {
  const Node& arg = ast_[n.a];
  // A plain string import names a fixed module and leaves the file static.
  if (arg.kind == NodeKind::kStringLiteral) return;
  if (arg.kind == NodeKind::kTemplateLiteral) {
    std::vector<std::string_view> parts;
    for (NodeId e = arg.a; e; e = ast_[e].next)
      if (ast_[e].kind == NodeKind::kTemplateElement) parts.push_back(ast_.raw(e));
    // A template whose fixed parts template_glob accepts is also left static; every other argument
    // marks the file dynamic.
    if (template_glob(parts)) return;
  }
  dynamic = true;
}

void Collector::string_literal(NodeId id, const Node& n) {
  std::string_view value = ast_.name(id);
  // Identifier-like strings such as "open" are kept as names, since they may be read as member or
  // export names.
  if (identifier_like(value)) {
    add_string_name(value);
    return;
  }
  bool has_scheme = value.find("://") != std::string_view::npos;
  // Strings with a scheme are URLs and strings over 160 bytes are skipped; others keep their last
  // two path segments, so "./icons/close" gives the name "icons/close".
  if (value.size() <= 160 && !has_scheme) {
    size_t last_slash = value.rfind('/');
    if (last_slash != std::string_view::npos) {
      // A slash at index 0 has nothing before it; searching from last_slash - 1 would wrap around.
      size_t prev_slash = last_slash == 0 ? std::string_view::npos : value.rfind('/', last_slash - 1);
      size_t seg_start = prev_slash == std::string_view::npos ? 0 : prev_slash + 1;
      std::string_view last = value.substr(last_slash + 1);
      std::string_view second = value.substr(seg_start, last_slash - seg_start);
      // "/x" leaves an empty second segment and fails here; "./x/y.ts" has a module extension in
      // its last segment and falls through to the import check.
      if (is_path_segment(second) && is_path_segment(last) && !has_module_extension(last)) {
        std::string joined;
        joined.reserve(second.size() + 1 + last.size());
        joined.append(second).append("/").append(last);
        // The lookup comes before keep so a repeated path is not copied again.
        if (!string_name_set_.contains(joined)) add_string_name(keep(std::move(joined)));
        return;
      }
    }
  }
  if (!has_scheme && value.find('/') != std::string_view::npos && value.find('.') != std::string_view::npos &&
      has_module_extension(value)) {
    imports.push_back({trim_unicode(value), ImportKind::Bare, {}, std::nullopt, n.start});
  }
}

std::optional<std::string_view> Collector::static_name(NodeId key) {
  if (!key) return std::nullopt;
  const Node& k = ast_[key];
  switch (k.kind) {
    case NodeKind::kIdentifierName:
    case NodeKind::kStringLiteral:
      return ast_.name(key);
    case NodeKind::kNumericLiteral:
    case NodeKind::kBigIntLiteral:
      // Numeric keys are normalized, so `0x10` and `16` give the same name.
      return keep(number_key_name(ast_.raw(key)));
    case NodeKind::kNullLiteral:
      return "null";
    case NodeKind::kTemplateLiteral:
      // Only a template without substitutions and without invalid escapes has a fixed name.
      if (k.a && !ast_[k.a].next && !(ast_[k.a].flags & js::kFlagInvalidEscape)) return ast_.name(k.a);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::string_view Collector::member_key_name(const Node& member) {
  NodeId key = member.b;
  // Node b is the member's key; with no key the member is named "<computed>".
  if (!key) return "<computed>";
  const Node& k = ast_[key];
  if (k.kind == NodeKind::kPrivateIdentifier) return ast_.name(key);
  if (!(member.flags & js::kFlagComputed)) {
    if (std::optional<std::string_view> name = static_name(key)) return *name;
    return "<computed>";
  }
  // A computed key with fixed text, such as ["a"] or [16], gets that text as its name.
  if (std::optional<std::string_view> name = static_name(key)) return *name;
  // A well-known symbol key («[Symbol.iterator]») is named as written, so
  // that the members the runtime calls through it are known.
  if (k.kind == NodeKind::kStaticMemberExpression && is_identifier_named(k.a, "Symbol")) {
    std::string name = "[Symbol.";
    name.append(ast_.name(k.b)).append("]");
    return keep(std::move(name));
  }
  return "<computed>";
}

void Collector::add_class_member(const Node& member, SymbolKind kind, uint16_t flags) {
  std::string_view name = member_key_name(member);
  Symbol s;
  s.name = name;
  // The member's parent is the innermost recorded class, and it is left unset inside a class that
  // was not recorded.
  if (!class_stack_.empty()) s.parent = class_stack_.back();
  s.flags = flags | SymbolFlags::CLASS_MEMBER;
  if (name.starts_with('#')) s.flags |= SymbolFlags::PRIVATE;
  if (is_implicit_member(name)) s.flags |= SymbolFlags::IMPLICIT_USE;
  s.start = cursor_.position(std::min(member.start, out_.text_length));
  s.end = cursor_.position(std::min(member.end, out_.text_length));
  s.kind = kind;
  out_.symbols->push_back(std::move(s));
  // With no enclosing class, or inside an owner class, the member owns what is read in its body;
  // inside any other class it inherits the owner around that class.
  push_decl(static_cast<uint32_t>(out_.symbols->size() - 1), class_owner_stack_.empty() || class_owner_stack_.back());
}

}  // namespace vrn
