// The syntax tree of one JavaScript or TypeScript text.
//
// API summary
// -----------
// * Every node is a `Node` stored in the file's `Ast` and named by a `NodeId`
//   (0 = no node). Read it with `ast[id]`. Node ids are not dense: a node
//   takes 16 to 28 bytes, as many as its kind's slots need (see below).
// * `Node::start`/`Node::end` are byte offsets into the source (end exclusive).
// * A node has up to five child slots `a`..`e`. A slot holds one node or the
//   head of a list; list members are chained through `Node::next` (0 ends
//   the list). Walk a list with `for (NodeId c = n.a; c; c = ast[c].next)`.
//   The slots of each kind are documented next to it below, in source order
//   (a slot of the kind left empty holds 0); slots not named there are not
//   stored, except `c` of the name-bearing kinds, which indexes cooked text
//   (use `Ast::name`).
// * Slots `a`..`c` are fields of `Node`, stored only up to the last slot the
//   kind has (or `c` for a name with cooked text): never read a slot that the
//   kind does not have, it holds whatever follows the node. Few nodes have a
//   `d` or `e` slot (functions, classes, for statements, class fields,
//   signatures...): the tree keeps those beside the node; read them with
//   `ast.d(id)`, `ast.e(id)`.
// * `Ast::name(id)` gives the text of a name-bearing node as a string_view:
//   identifiers of every kind, private names (with the '#'), JSX names, string
//   literals (cooked value, quotes dropped), template elements (cooked value;
//   `Ast::raw` for the raw text) and JSX text. It points into the source
//   unless the text had escapes, then into the tree's arena.
// * `Node::flags` holds the `kFlag...` bits listed below (meaning per kind);
//   `Node::op` the operator (a `Tok`) or the sub-kind noted at the kind.
// * TypeScript type syntax stays in the tree (kinds kTS...); the walker
//   (walker.h) visits it like any other node.
// * Identifier kinds: kIdentifierReference (a name read or written as a
//   binding reference; in a type position it carries kFlagTypeRef),
//   kBindingIdentifier (a name being declared), kIdentifierName (property
//   names, member names, import/export names that are not bindings),
//   kLabelIdentifier, kPrivateIdentifier (#x). A JSX tag name that starts
//   with an upper-case letter or holds "." starts with a kIdentifierReference
//   (or kThisExpression); other JSX names are kJsxIdentifier.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lang/javascript/arena.h"

namespace vrn::js {

using NodeId = uint32_t;

// Slot masks: which of a..e hold children.
enum : uint8_t { kA = 1, kB = 2, kC = 4, kD = 8, kE = 16 };

// X(Kind, child slot mask)  // slots: meaning
#define VRN_JS_NODE_KINDS(X)                                                                          \
  X(Invalid, 0)                                                                                       \
  /* a: statement list (kDirective nodes first) */                                                    \
  X(Program, kA)                                                                                      \
  /* a: kStringLiteral */                                                                             \
  X(Directive, kA)                                                                                    \
  /* ---- statements ---- */                                                                         \
  X(ExpressionStatement, kA)            /* a: expression */                                           \
  X(BlockStatement, kA)                 /* a: statement list */                                       \
  X(EmptyStatement, 0)                                                                                \
  X(DebuggerStatement, 0)                                                                             \
  X(WithStatement, kA | kB)             /* a: object, b: body */                                      \
  X(ReturnStatement, kA)                /* a: argument or 0 */                                        \
  X(LabeledStatement, kA | kB)          /* a: kLabelIdentifier, b: body */                            \
  X(BreakStatement, kA)                 /* a: label or 0 */                                           \
  X(ContinueStatement, kA)              /* a: label or 0 */                                           \
  X(IfStatement, kA | kB | kC)          /* a: test, b: consequent, c: alternate or 0 */               \
  X(SwitchStatement, kA | kB)           /* a: discriminant, b: kSwitchCase list */                    \
  X(SwitchCase, kA | kB)                /* a: test (0 for default), b: statement list */              \
  X(ThrowStatement, kA)                 /* a: argument */                                             \
  X(TryStatement, kA | kB | kC)         /* a: block, b: kCatchClause or 0, c: finalizer or 0 */       \
  X(CatchClause, kA | kB)               /* a: pattern or 0, b: block */                               \
  X(WhileStatement, kA | kB)            /* a: test, b: body */                                        \
  X(DoWhileStatement, kA | kB)          /* a: body, b: test */                                        \
  X(ForStatement, kA | kB | kC | kD)    /* a: init, b: test, c: update (each may be 0), d: body */    \
  X(ForInStatement, kA | kB | kC)       /* a: left (declaration or target), b: right, c: body */      \
  X(ForOfStatement, kA | kB | kC)       /* same as for-in; kFlagAwait for `for await` */              \
  /* op: VarKind; a: kVariableDeclarator list; kFlagDeclare */                                        \
  X(VariableDeclaration, kA)                                                                          \
  /* a: pattern, b: init or 0; kFlagDefinite for `x!: T` */                                           \
  X(VariableDeclarator, kA | kB)                                                                      \
  /* a: kBindingIdentifier or 0 (export default), b: kTSTypeParameters or 0, c: kFormalParameter   */ \
  /* list (a kTSThisParameter may come first), d: return type or 0, e: kFunctionBody, or 0 for an  */ \
  /* overload or `declare` signature; kFlagAsync, kFlagGenerator, kFlagDeclare                     */ \
  X(FunctionDeclaration, kA | kB | kC | kD | kE)                                                      \
  X(FunctionExpression, kA | kB | kC | kD | kE) /* as FunctionDeclaration; methods' values too */     \
  /* b: kTSTypeParameters or 0, c: kFormalParameter list, d: return type or 0, e: kFunctionBody,   */ \
  /* or the expression with kFlagExprBody; kFlagAsync                                              */ \
  X(ArrowFunction, kB | kC | kD | kE)                                                                 \
  X(FunctionBody, kA)                   /* a: statement list (kDirective nodes first) */              \
  /* a: kDecorator list, b: pattern; op: Accessibility; kFlagReadonly, kFlagOverride (a TypeScript */ \
  /* parameter property has a modifier)                                                            */ \
  X(FormalParameter, kA | kB)                                                                         \
  /* a: kDecorator list, b: kBindingIdentifier or 0, c: kTSTypeParameters or 0, d: heritage list   */ \
  /* (kClassExtends first, then kClassImplements), e: member list; kFlagAbstract, kFlagDeclare     */ \
  X(ClassDeclaration, kA | kB | kC | kD | kE)                                                         \
  X(ClassExpression, kA | kB | kC | kD | kE)                                                          \
  X(ClassExtends, kA | kB)              /* a: expression, b: kTSTypeArguments or 0 */                 \
  X(ClassImplements, kA | kB)           /* a: type name, b: kTSTypeArguments or 0 */                  \
  /* a: kDecorator list, b: key, c: kFunctionExpression (body 0 for abstract/overload);            */ \
  /* op: MethodKind | Accessibility; kFlagStatic, kFlagComputed, kFlagAbstract, kFlagOverride,     */ \
  /* kFlagOptional                                                                                 */ \
  X(MethodDefinition, kA | kB | kC)                                                                   \
  /* a: kDecorator list, b: key, c: type or 0, d: value or 0; op: Accessibility; kFlagStatic,      */ \
  /* kFlagComputed, kFlagDeclare, kFlagReadonly, kFlagAbstract, kFlagOverride, kFlagOptional,      */ \
  /* kFlagDefinite                                                                                 */ \
  X(PropertyDefinition, kA | kB | kC | kD)                                                            \
  X(AccessorProperty, kA | kB | kC | kD) /* `accessor x`: as PropertyDefinition */                   \
  X(StaticBlock, kA)                    /* a: statement list */                                       \
  X(Decorator, kA)                      /* a: expression */                                           \
  /* ---- expressions ---- */                                                                        \
  X(IdentifierReference, 0)             /* kFlagTypeRef in a type position */                         \
  X(BindingIdentifier, kA)              /* a: type annotation or 0; kFlagOptional (`x?: T`) */        \
  X(IdentifierName, 0)                                                                                \
  X(LabelIdentifier, 0)                                                                               \
  X(PrivateIdentifier, 0)               /* name includes the '#' */                                   \
  X(ThisExpression, 0)                                                                                \
  X(Super, 0)                                                                                         \
  X(NullLiteral, 0)                                                                                   \
  X(BooleanLiteral, 0)                  /* op: 1 for true */                                          \
  X(NumericLiteral, 0)                                                                                \
  X(BigIntLiteral, 0)                                                                                 \
  X(StringLiteral, 0)                                                                                 \
  X(RegExpLiteral, 0)                                                                                 \
  /* a: list alternating kTemplateElement and expressions, elements first and last */                 \
  X(TemplateLiteral, kA)                                                                              \
  /* span: the raw text between the delimiters; kFlagInvalidEscape: no cooked value (tagged only) */  \
  X(TemplateElement, 0)                                                                               \
  X(TaggedTemplate, kA | kB | kC)       /* a: tag, b: kTSTypeArguments or 0, c: kTemplateLiteral */   \
  X(ArrayExpression, kA)                /* a: element list (kElision for holes) */                    \
  X(Elision, 0)                                                                                       \
  X(ObjectExpression, kA)               /* a: kProperty / kSpreadElement list */                      \
  /* a: key, b: value; op: PropKind; kFlagComputed, kFlagShorthand (key kIdentifierName and value  */ \
  /* kIdentifierReference with the same span, or a kAssignmentPattern in a cover initialiser),     */ \
  /* kFlagMethod (value is a kFunctionExpression)                                                  */ \
  X(Property, kA | kB)                                                                                \
  X(SpreadElement, kA)                  /* a: argument */                                             \
  X(ParenthesizedExpression, kA)        /* a: expression */                                           \
  X(SequenceExpression, kA)             /* a: expression list */                                      \
  X(UnaryExpression, kA)                /* op: Tok; a: argument */                                    \
  X(UpdateExpression, kA)               /* op: Tok (++/--), kFlagPrefix; a: argument */               \
  X(BinaryExpression, kA | kB)          /* op: Tok; a: left (may be kPrivateIdentifier for `#x in`) */\
  X(LogicalExpression, kA | kB)         /* op: Tok (&& || ??) */                                      \
  X(AssignmentExpression, kA | kB)      /* op: Tok; a: target (expression or pattern), b: value */    \
  X(ConditionalExpression, kA | kB | kC)                                                              \
  X(CallExpression, kA | kB | kC)       /* a: callee, b: kTSTypeArguments or 0, c: argument list */   \
  X(NewExpression, kA | kB | kC)        /* as CallExpression (c may be 0 without parentheses) */      \
  X(StaticMemberExpression, kA | kB)    /* a: object, b: kIdentifierName; kFlagOptional for ?. */     \
  X(ComputedMemberExpression, kA | kB)  /* a: object, b: expression; kFlagOptional */                 \
  X(PrivateMemberExpression, kA | kB)   /* a: object, b: kPrivateIdentifier; kFlagOptional */         \
  X(MetaProperty, kA | kB)              /* a, b: kIdentifierName (import.meta, new.target) */         \
  X(ImportExpression, kA | kB)          /* a: source, b: options or 0 */                              \
  X(YieldExpression, kA)                /* a: argument or 0; kFlagDelegate */                         \
  X(AwaitExpression, kA)                                                                              \
  /* ---- patterns ---- */                                                                           \
  X(ObjectPattern, kA | kB)             /* a: kBindingProperty / kRestElement list, b: type or 0 */   \
  X(BindingProperty, kA | kB)           /* a: key, b: pattern; kFlagComputed, kFlagShorthand */       \
  X(ArrayPattern, kA | kB)              /* a: element list (kElision for holes), b: type or 0 */      \
  X(AssignmentPattern, kA | kB)         /* a: pattern, b: default value */                            \
  X(RestElement, kA | kB)               /* a: pattern, b: type or 0 */                                \
  /* ---- modules ---- */                                                                            \
  /* a: specifier list, b: kStringLiteral, c: kImportAttribute list; kFlagTypeOnly */                 \
  X(ImportDeclaration, kA | kB | kC)                                                                  \
  X(ImportSpecifier, kA | kB)           /* a: imported (kIdentifierName/kStringLiteral), b: local */  \
  X(ImportDefaultSpecifier, kA)         /* a: kBindingIdentifier */                                   \
  X(ImportNamespaceSpecifier, kA)       /* a: kBindingIdentifier */                                   \
  X(ImportAttribute, kA | kB)           /* a: key, b: kStringLiteral */                               \
  /* a: declaration or 0, b: kExportSpecifier list, c: source or 0, d: kImportAttribute list;      */ \
  /* kFlagTypeOnly                                                                                 */ \
  X(ExportNamedDeclaration, kA | kB | kC | kD)                                                        \
  /* a: local (kIdentifierReference without source, else kIdentifierName/kStringLiteral),          */ \
  /* b: exported (kIdentifierName/kStringLiteral, 0 when not renamed); kFlagTypeOnly               */ \
  X(ExportSpecifier, kA | kB)                                                                         \
  X(ExportDefaultDeclaration, kA)       /* a: declaration or expression */                            \
  /* a: exported name or 0, b: source, c: kImportAttribute list; kFlagTypeOnly */                     \
  X(ExportAllDeclaration, kA | kB | kC)                                                               \
  X(TSExportAssignment, kA)             /* `export = x`; a: expression */                             \
  X(TSNamespaceExportDeclaration, kA)   /* `export as namespace X`; a: kIdentifierName */             \
  /* a: kBindingIdentifier, b: kTSExternalModuleReference or entity name; kFlagTypeOnly,           */ \
  /* kFlagExport                                                                                   */ \
  X(TSImportEqualsDeclaration, kA | kB)                                                               \
  X(TSExternalModuleReference, kA)      /* a: kStringLiteral */                                       \
  /* ---- JSX ---- */                                                                                \
  X(JsxElement, kA | kB | kC)           /* a: opening, b: child list, c: closing or 0 */              \
  /* a: name, b: kTSTypeArguments or 0, c: attribute list; kFlagSelfClosing */                        \
  X(JsxOpeningElement, kA | kB | kC)                                                                  \
  X(JsxClosingElement, kA)              /* a: name */                                                 \
  X(JsxFragment, kA)                    /* a: child list */                                           \
  X(JsxAttribute, kA | kB)              /* a: name, b: value or 0 */                                  \
  X(JsxSpreadAttribute, kA)                                                                           \
  X(JsxExpressionContainer, kA)         /* a: expression or kJsxEmptyExpression */                    \
  X(JsxEmptyExpression, 0)                                                                            \
  X(JsxSpreadChild, kA)                                                                               \
  X(JsxText, 0)                                                                                       \
  X(JsxIdentifier, 0)                                                                                 \
  X(JsxNamespacedName, kA | kB)         /* a, b: kJsxIdentifier */                                    \
  X(JsxMemberExpression, kA | kB)       /* a: object, b: kJsxIdentifier */                            \
  /* ---- TypeScript expressions ---- */                                                             \
  X(TSAsExpression, kA | kB)            /* a: expression, b: type */                                  \
  X(TSSatisfiesExpression, kA | kB)     /* a: expression, b: type */                                  \
  X(TSTypeAssertion, kA | kB)           /* `<T>x`; a: type, b: expression */                          \
  X(TSNonNullExpression, kA)                                                                          \
  X(TSInstantiationExpression, kA | kB) /* a: expression, b: kTSTypeArguments */                      \
  /* ---- TypeScript declarations ---- */                                                            \
  X(TSTypeAliasDeclaration, kA | kB | kC) /* a: id, b: kTSTypeParameters or 0, c: type */             \
  /* a: id, b: kTSTypeParameters or 0, c: kTSInterfaceHeritage list, d: signature list */             \
  X(TSInterfaceDeclaration, kA | kB | kC | kD)                                                        \
  X(TSInterfaceHeritage, kA | kB)       /* a: expression, b: kTSTypeArguments or 0 */                 \
  X(TSEnumDeclaration, kA | kB)         /* a: id, b: kTSEnumMember list; kFlagConst, kFlagDeclare */  \
  X(TSEnumMember, kA | kB)              /* a: kIdentifierName/kStringLiteral, b: initialiser or 0 */  \
  /* a: kBindingIdentifier, kStringLiteral (`declare module "m"`) or 0 (`declare global`),          */ \
  /* b: kTSModuleBlock, or a nested kTSModuleDeclaration for `A.B`, or 0; op: ModuleKind           */ \
  X(TSModuleDeclaration, kA | kB)                                                                     \
  X(TSModuleBlock, kA)                  /* a: statement list */                                       \
  X(TSThisParameter, kA)                /* a: type or 0 */                                            \
  /* ---- TypeScript types ---- */                                                                   \
  X(TSTypeParameters, kA)               /* a: kTSTypeParameter list */                                \
  /* a: kBindingIdentifier, b: constraint or 0, c: default or 0; kFlagIn, kFlagOut, kFlagConst */     \
  X(TSTypeParameter, kA | kB | kC)                                                                    \
  X(TSTypeArguments, kA)                /* a: type list */                                            \
  X(TSKeywordType, 0)                   /* op: the keyword's Tok (kAny, kVoid, kNull, ...) */         \
  X(TSThisType, 0)                                                                                    \
  X(TSTypeReference, kA | kB)           /* a: type name, b: kTSTypeArguments or 0 */                  \
  X(TSQualifiedName, kA | kB)           /* a: left, b: kIdentifierName */                             \
  X(TSArrayType, kA)                                                                                  \
  X(TSTupleType, kA)                    /* a: element list */                                         \
  X(TSNamedTupleMember, kA | kB)        /* a: kIdentifierName, b: type; kFlagOptional */              \
  X(TSOptionalType, kA)                                                                               \
  X(TSRestType, kA)                                                                                   \
  X(TSUnionType, kA)                    /* a: type list */                                            \
  X(TSIntersectionType, kA)             /* a: type list */                                            \
  X(TSConditionalType, kA | kB | kC | kD) /* a: check, b: extends, c: true, d: false */               \
  X(TSInferType, kA)                    /* a: kTSTypeParameter */                                     \
  X(TSParenthesizedType, kA)                                                                          \
  /* b: kTSTypeParameters or 0, c: kFormalParameter list, d: return type; kFlagAbstract (ctor) */     \
  X(TSFunctionType, kB | kC | kD)                                                                     \
  X(TSConstructorType, kB | kC | kD)                                                                  \
  X(TSTypeLiteral, kA)                  /* a: signature list */                                       \
  X(TSTypeOperator, kA)                 /* op: kKeyof, kUnique or kReadonly; a: type */               \
  X(TSIndexedAccessType, kA | kB)       /* a: object type, b: index type */                           \
  /* a: kTSTypeParameter (name, b: constraint), b: `as` name type or 0, c: value type or 0;       */  \
  /* op: MappedModifier bits                                                                      */  \
  X(TSMappedType, kA | kB | kC)                                                                       \
  X(TSLiteralType, kA)                  /* a: literal (string, number, bigint, boolean, unary -) */   \
  X(TSTemplateLiteralType, kA)          /* a: list alternating kTemplateElement and types */          \
  /* a: kIdentifierReference, kTSQualifiedName or kTSImportType, b: kTSTypeArguments or 0 */          \
  X(TSTypeQuery, kA | kB)                                                                             \
  /* a: argument type, b: options or 0, c: qualifier or 0, d: kTSTypeArguments or 0 */                \
  X(TSImportType, kA | kB | kC | kD)                                                                  \
  /* a: kIdentifierName or kTSThisType, b: type or 0; kFlagAsserts */                                 \
  X(TSTypePredicate, kA | kB)                                                                         \
  /* a: key, b: type or 0; kFlagComputed, kFlagOptional, kFlagReadonly */                             \
  X(TSPropertySignature, kA | kB)                                                                     \
  /* a: key, b: kTSTypeParameters or 0, c: kFormalParameter list, d: return type or 0;            */  \
  /* op: MethodKind; kFlagComputed, kFlagOptional                                                 */  \
  X(TSMethodSignature, kA | kB | kC | kD)                                                             \
  X(TSCallSignature, kB | kC | kD)      /* as TSFunctionType */                                       \
  X(TSConstructSignature, kB | kC | kD) /* as TSFunctionType */                                       \
  /* a: kBindingIdentifier list (with types), b: type; kFlagStatic, kFlagReadonly */                  \
  X(TSIndexSignature, kA | kB)

enum class NodeKind : uint8_t {
#define VRN_JS_ENUM(name, slots) k##name,
  VRN_JS_NODE_KINDS(VRN_JS_ENUM)
#undef VRN_JS_ENUM
      kCount
};

// Flag bits of Node::flags (each kind uses the ones listed at it).
enum : uint16_t {
  kFlagOptional = 1 << 0,
  kFlagComputed = 1 << 1,
  kFlagStatic = 1 << 2,
  kFlagAsync = 1 << 3,
  kFlagGenerator = 1 << 4,
  kFlagDelegate = kFlagGenerator,  // yield*
  kFlagAwait = kFlagGenerator,     // for await
  kFlagDeclare = 1 << 5,
  kFlagAbstract = 1 << 6,
  kFlagOverride = 1 << 7,
  kFlagReadonly = 1 << 8,
  kFlagTypeOnly = 1 << 9,
  kFlagShorthand = 1 << 10,
  kFlagDefinite = 1 << 11,
  kFlagExprBody = 1 << 12,     // arrow with an expression body
  kFlagSelfClosing = 1 << 12,  // JSX
  kFlagPrefix = 1 << 12,       // ++x
  kFlagConst = 1 << 12,        // const enum, const type parameter
  kFlagAsserts = 1 << 12,      // asserts x is T
  kFlagMethod = 1 << 12,       // object literal method
  kFlagExport = 1 << 12,       // export import x = ...
  kFlagIn = 1 << 13,           // variance `in`
  kFlagInvalidEscape = 1 << 13,
  kFlagOut = 1 << 14,          // variance `out`
  kFlagTypeRef = 1 << 14,      // identifier reference in a type position
  kFlagEscaped = 1 << 15,      // name/value differs from the source slice (see Ast::name)
};

enum class VarKind : uint8_t { kVar, kLet, kConst, kUsing, kAwaitUsing };
enum class PropKind : uint8_t { kInit, kGet, kSet };
enum class MethodKind : uint8_t { kMethod, kGet, kSet, kConstructor };
enum class ModuleKind : uint8_t { kNamespace, kModule, kGlobal };
// Accessibility sits in bits 4-5 of `op` of class members and parameters.
enum class Accessibility : uint8_t { kNone = 0, kPublic = 1, kPrivate = 2, kProtected = 3 };
inline Accessibility accessibility(uint8_t op) { return static_cast<Accessibility>((op >> 4) & 3); }
inline MethodKind method_kind(uint8_t op) { return static_cast<MethodKind>(op & 15); }
// MappedModifier bits of kTSMappedType::op.
enum : uint8_t { kMappedReadonly = 1, kMappedNoReadonly = 2, kMappedOptional = 4, kMappedNoOptional = 8 };

// Trivially constructible so that arena chunks need no initialisation; value-
// initialise (`Node{}`) for a zeroed node. The tree stores the fields up to
// the last slot of the kind (record_words).
struct Node {
  NodeKind kind;
  uint8_t op;
  uint16_t flags;
  uint32_t start;
  uint32_t end;
  NodeId next;
  NodeId a, b, c;
};
static_assert(sizeof(Node) == 28);
static_assert(std::is_trivially_default_constructible_v<Node>);

std::string_view kind_name(NodeKind kind);

// The child slots of each kind, indexed by kind; read on every node of a walk.
inline constexpr uint8_t kChildSlots[] = {
#define VRN_JS_SLOTS(name, slots) static_cast<uint8_t>(slots),
    VRN_JS_NODE_KINDS(VRN_JS_SLOTS)
#undef VRN_JS_SLOTS
};
static_assert(std::size(kChildSlots) == static_cast<size_t>(NodeKind::kCount));

// The child slots of a kind (kA | kB ...).
constexpr uint8_t child_slots(NodeKind kind) { return kChildSlots[static_cast<size_t>(kind)]; }

// The 32-bit words a node of each kind takes in the tree: the fields before
// `a`, then `a`..`c` up to the last slot of the kind. Array and object
// literals and spread elements become patterns in place (a `b` slot for a
// type annotation), so they keep room for `b`.
inline constexpr auto kRecordWords = [] {
  std::array<uint8_t, static_cast<size_t>(NodeKind::kCount)> words{};
  for (size_t k = 0; k < words.size(); ++k) {
    uint8_t slots = kChildSlots[k];
    words[k] = slots & kC ? 7 : slots & kB ? 6 : slots & kA ? 5 : 4;
  }
  for (NodeKind k : {NodeKind::kArrayExpression, NodeKind::kObjectExpression, NodeKind::kSpreadElement})
    words[static_cast<size_t>(k)] = 6;
  return words;
}();
inline constexpr uint32_t kMaxRecordWords = sizeof(Node) / 4;
// A name with cooked text keeps its index in `c`.
constexpr uint32_t record_words(const Node& n) {
  return (n.flags & kFlagEscaped) ? kMaxRecordWords : kRecordWords[static_cast<size_t>(n.kind)];
}

class Ast;
// The kBindingIdentifier nodes declared by a pattern (a binding identifier,
// object or array pattern, default or rest wrapper, or kFormalParameter), in
// source order. Iterative: any nesting depth is safe.
void collect_bindings(const Ast& ast, NodeId pattern, std::vector<NodeId>* out);

struct Comment {
  uint32_t start = 0;  // the whole comment, delimiters included
  uint32_t end = 0;
  bool block = false;  // /* */ rather than //
};

class Ast {
 public:
  // Dense code has about one node of five words per three bytes: that sizes
  // the chunks. Node 0 has all its slots (0), so that reading any of them is
  // safe.
  // The tree holds at most `max_words` 32-bit words (see full()).
  explicit Ast(std::string_view source = {}, uint32_t max_words = UINT32_MAX)
      : source_(source), nodes_(source.size() / 3 * 5, max_words) {
    // Functions, classes and loops: about one in 200 bytes of dense code.
    if (!source.empty()) extra_.reserve(8 + source.size() / 200);
    Node none{};
    nodes_.push(&none, kMaxRecordWords);
    ++count_;
  }
  Ast(Ast&&) = default;
  Ast& operator=(Ast&&) = default;

  const Node& operator[](NodeId id) const { return *reinterpret_cast<const Node*>(nodes_[id]); }
  Node& at(NodeId id) { return *reinterpret_cast<Node*>(nodes_[id]); }
  // The number of nodes (node 0 included).
  uint32_t size() const { return count_; }
  // No room was left for a node: it was not stored and got the id 0. The
  // tree is then unusable and its parse must fail.
  bool full() const { return nodes_.full(); }
  NodeId root() const { return root_; }
  std::string_view source() const { return source_; }

  // The source text of a node's span.
  std::string_view raw(NodeId id) const {
    const Node& n = (*this)[id];
    return source_.substr(n.start, n.end - n.start);
  }
  // The name or cooked value of a name-bearing node (see the summary above).
  std::string_view name(NodeId id) const;

  // The `d` and `e` slots (0 for a kind without them).
  NodeId d(NodeId id) const {
    const Extra* x = find_extra(id);
    return x ? x->d : 0;
  }
  NodeId e(NodeId id) const {
    const Extra* x = find_extra(id);
    return x ? x->e : 0;
  }

  // Building (parser only). A kind with a `d` or `e` slot gets them here,
  // or later through set_d and set_e; a name with cooked text comes with
  // kFlagEscaped and `c` set. A slot the kind does not have must stay 0.
  NodeId add(const Node& n, NodeId d = 0, NodeId e = 0) {
    uint32_t words = record_words(n);
    if (words < kMaxRecordWords && (n.c || (words < 6 && (n.b || (words < 5 && n.a))))) fatal_no_slot();
    NodeId id = nodes_.push(&n, words);
    ++count_;
    if (child_slots(n.kind) & (kD | kE)) [[unlikely]]
      add_extra(id, d, e);
    else if (d | e)
      fatal_no_slot();
    return id;
  }
  // A name-bearing node (no `d` or `e` slot), on the hottest path.
  NodeId add_name(const Node& n) {
    ++count_;
    return nodes_.push(&n, record_words(n));
  }
  void set_d(NodeId id, NodeId d) { extra_of(id).d = d; }
  void set_e(NodeId id, NodeId e) { extra_of(id).e = e; }
  // A point to truncate back to.
  struct Mark {
    NodeId end;
    uint32_t count;
  };
  Mark mark() const { return {nodes_.end(), count_}; }
  void truncate(Mark m) {
    nodes_.truncate(m.end);
    count_ = m.count;
    while (!extra_.empty() && extra_.back().node >= m.end) extra_.pop_back();
  }
  void set_root(NodeId id) { root_ = id; }
  uint32_t add_cooked(std::string_view text);
  // Upper bounds of the identifier references and binding identifiers in the
  // tree, for sizing tables.
  uint32_t reference_count() const { return reference_count_; }
  uint32_t binding_count() const { return binding_count_; }
  void set_counts(uint32_t references, uint32_t bindings) {
    reference_count_ = references;
    binding_count_ = bindings;
  }
  TextArena& text_arena() { return text_; }
  size_t memory_bytes() const {
    return nodes_.bytes() + extra_.capacity() * sizeof(Extra) + cooked_.capacity() * sizeof(std::string_view) +
           text_.bytes();
  }

 private:
  // The `d` and `e` slots of the kinds that have them, in node order: nodes
  // are added in id order, and truncation drops the records of the nodes it
  // drops.
  struct Extra {
    NodeId node;
    NodeId d;
    NodeId e;
  };
  const Extra* find_extra(NodeId id) const;
  Extra& extra_of(NodeId id);
  void add_extra(NodeId id, NodeId d, NodeId e);
  [[noreturn]] static void fatal_no_slot();

  std::string_view source_;
  RecordArray<sizeof(Node) / 4> nodes_;
  uint32_t count_ = 0;
  std::vector<Extra> extra_;
  std::vector<std::string_view> cooked_;
  TextArena text_;
  NodeId root_ = 0;
  uint32_t reference_count_ = 0;
  uint32_t binding_count_ = 0;
};

}  // namespace vrn::js
