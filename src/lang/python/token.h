// Token kinds of the Python tokenizer, and CPython's fixed limits.
#pragma once

#include <cstdint>
#include <string_view>

namespace vrn::py {

// CPython's own limits: indentation levels and open brackets.
inline constexpr uint32_t kMaxIndentDepth = 100;
inline constexpr uint32_t kMaxBracketDepth = 200;
// Replacement fields open at once in one f-string: a field, one in its
// format spec and one in that one's (f"{a:{b:{c:{d}}}}" is too deep).
inline constexpr uint32_t kMaxFieldDepth = 3;
// f-strings nested in f-string replacement fields.
inline constexpr uint32_t kMaxFStringDepth = 150;

enum class Tok : uint8_t {
  kEndMarker,
  kNewline,
  kIndent,
  kDedent,
  kName,
  kNumber,
  kString,
  kFStringStart,   // f"... or t"...: prefix in Token::prefix
  kFStringMiddle,  // literal text of an f-string
  kFStringEnd,
  // Operators.
  kLParen, kRParen, kLBracket, kRBracket, kLBrace, kRBrace,
  kColon, kComma, kSemi, kPlus, kMinus, kStar, kSlash, kVBar, kAmper, kLess, kGreater, kEqual, kDot,
  kPercent, kEqEqual, kNotEqual, kLessEqual, kGreaterEqual, kTilde, kCircumflex, kLeftShift, kRightShift,
  kDoubleStar, kPlusEqual, kMinEqual, kStarEqual, kSlashEqual, kPercentEqual, kAmperEqual, kVBarEqual,
  kCircumflexEqual, kLeftShiftEqual, kRightShiftEqual, kDoubleStarEqual, kDoubleSlash, kDoubleSlashEqual,
  kAt, kAtEqual, kRArrow, kEllipsis, kColonEqual, kExclamation,
  // Keywords (soft keywords are names).
  kFalse, kNone, kTrue, kAnd, kAs, kAssert, kAsync, kAwait, kBreak, kClass, kContinue, kDef, kDel, kElif,
  kElse, kExcept, kFinally, kFor, kFrom, kGlobal, kIf, kImport, kIn, kIs, kLambda, kNonlocal, kNot, kOr,
  kPass, kRaise, kReturn, kTry, kWhile, kWith, kYield,
};

// The keyword a name spells, or kName.
Tok keyword_kind(std::string_view word);

}  // namespace vrn::py
