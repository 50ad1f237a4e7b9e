// Token kinds of the JavaScript/TypeScript lexer.
//
// Every word-like token (reserved words and contextual keywords included) is
// lexed as its own kind so the parser can switch on it; a word written with a
// Unicode escape is always kIdentifier (an escaped keyword is no keyword).
#pragma once

#include <cstdint>
#include <string_view>

namespace vrn::js {

enum class Tok : uint8_t {
  kEof,
  kIdentifier,
  kPrivateName,  // #name
  kNumber,
  kBigInt,
  kString,
  kRegExp,
  kNoSubstTemplate,  // `...`
  kTemplateHead,     // `...${
  kTemplateMiddle,   // }...${
  kTemplateTail,     // }...`
  kJsxText,

  // Punctuators.
  kLBrace, kRBrace, kLParen, kRParen, kLBracket, kRBracket,
  kDot, kEllipsis, kSemicolon, kComma, kQuestion, kQuestionDot, kColon, kArrow, kAt, kHash,
  kLt, kGt, kLtEq, kGtEq, kEqEq, kNotEq, kEqEqEq, kNotEqEq,
  kPlus, kMinus, kStar, kSlash, kPercent, kStarStar, kPlusPlus, kMinusMinus,
  kShl, kShr, kUShr, kAmp, kPipe, kCaret, kBang, kTilde, kAmpAmp, kPipePipe, kQuestionQuestion,
  kEq, kPlusEq, kMinusEq, kStarEq, kSlashEq, kPercentEq, kStarStarEq, kShlEq, kShrEq, kUShrEq,
  kAmpEq, kPipeEq, kCaretEq, kAmpAmpEq, kPipePipeEq, kQuestionQuestionEq,

  // Reserved words.
  kBreak, kCase, kCatch, kClass, kConst, kContinue, kDebugger, kDefault, kDelete, kDo, kElse,
  kEnum, kExport, kExtends, kFalse, kFinally, kFor, kFunction, kIf, kImport, kIn, kInstanceof,
  kNew, kNull, kReturn, kSuper, kSwitch, kThis, kThrow, kTrue, kTry, kTypeof, kVar, kVoid,
  kWhile, kWith,
  // Reserved in strict mode only.
  kImplements, kInterface, kLet, kPackage, kPrivate, kProtected, kPublic, kStatic, kYield,
  // Contextual keywords: identifiers everywhere the grammar allows one.
  kAbstract, kAccessor, kAny, kAs, kAsserts, kAsync, kAwait, kBigintKw, kBooleanKw, kConstructor,
  kDeclare, kFrom, kGet, kGlobal, kInfer, kIs, kKeyof, kMeta, kModule, kNamespace, kNever,
  kNumberKw, kObjectKw, kOf, kOut, kOverride, kReadonly, kRequire, kSatisfies, kSet, kStringKw,
  kSymbolKw, kTarget, kType, kUndefined, kUnique, kUnknown, kUsing, kIntrinsic, kAssert,
  kLast = kAssert,
};

inline constexpr Tok kFirstKeyword = Tok::kBreak;
inline constexpr Tok kFirstStrictReserved = Tok::kImplements;
inline constexpr Tok kFirstContextual = Tok::kAbstract;

// Any word: identifier, reserved word or contextual keyword (an IdentifierName).
inline bool is_word(Tok t) { return t == Tok::kIdentifier || t >= kFirstKeyword; }
// A word that is never reserved (a plain identifier or a contextual keyword).
inline bool is_plain_identifier(Tok t) { return t == Tok::kIdentifier || t >= kFirstContextual; }
inline bool is_reserved_word(Tok t) { return t >= kFirstKeyword && t < kFirstStrictReserved; }
inline bool is_strict_reserved(Tok t) { return t >= kFirstStrictReserved && t < kFirstContextual; }
inline bool is_assign_op(Tok t) { return t == Tok::kEq || (t >= Tok::kPlusEq && t <= Tok::kQuestionQuestionEq); }

// The text of a punctuator or keyword ("" for kinds that have no fixed text).
std::string_view tok_text(Tok t);

}  // namespace vrn::js
