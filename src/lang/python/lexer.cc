// The Python tokenizer: indentation, brackets, numbers, names, strings and
// the nested token streams of f-strings and t-strings.
#include "lang/python/lexer.h"

#include <cctype>
#include <cstring>
#include <string>

#include "lang/python/ast.h"
#include "lang/python/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn::py {

// Every lexing error leaves through this throw; the messages passed in this file are string
// literals, so the view stays valid after the stack unwinds.
void fail_at(uint32_t offset, std::string_view message) { throw SyntaxFailure{offset, message}; }

namespace {

// Tabs advance the column to the next multiple of this: from column 3 a tab reaches 8, and from
// column 8 it reaches 16.
constexpr uint32_t kTabSize = 8;

inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_hex(unsigned char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool is_ascii_name_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool is_ascii_name_char(unsigned char c) { return is_ascii_name_start(c) || is_digit(c); }
// A byte that may belong to a name: CPython reads every non-ASCII byte as
// one and judges the whole name afterwards.
inline bool is_name_byte(unsigned char c) { return is_ascii_name_char(c) || c >= 0x80; }

// The prefix bits of a string prefix, or 0xFF when the letters are not one.
uint8_t prefix_bits(const char* p, uint32_t n) {
  // Each letter sets one bit, so the order of letters does not matter: "rb" and "Br" give the same
  // bits.
  uint8_t bits = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t bit;
    // OR-ing 0x20 lowercases an ASCII letter, so upper- and lower-case prefixes match alike.
    switch (p[i] | 0x20) {
      case 'r': bit = kPrefixRaw; break;
      case 'b': bit = kPrefixBytes; break;
      case 'u': bit = kPrefixUnicode; break;
      case 'f': bit = kPrefixFormat; break;
      case 't': bit = kPrefixTemplate; break;
      default: return 0xFF;
    }
    // A repeated letter such as "rr" is not a prefix.
    if (bits & bit) return 0xFF;
    bits |= bit;
  }
  // u stands alone; b, f and t exclude one another; r goes with any of them.
  if ((bits & kPrefixUnicode) && bits != kPrefixUnicode) return 0xFF;
  // Counts how many of b, f and t are set: "bf" gives 2 and is refused, while "rb" gives 1 and
  // passes.
  int kinds = !!(bits & kPrefixBytes) + !!(bits & kPrefixFormat) + !!(bits & kPrefixTemplate);
  if (kinds > 1) return 0xFF;
  return bits;
}

}  // namespace

// Switching on the length first limits each word to a few comparisons; any word not listed,
// including every word shorter than 2 or longer than 8 letters, is an ordinary name.
Tok keyword_kind(std::string_view w) {
  auto is = [&](const char* k) { return w == k; };
  switch (w.size()) {
    case 2:
      if (is("if")) return Tok::kIf;
      if (is("in")) return Tok::kIn;
      if (is("is")) return Tok::kIs;
      if (is("as")) return Tok::kAs;
      if (is("or")) return Tok::kOr;
      break;
    case 3:
      if (is("def")) return Tok::kDef;
      if (is("for")) return Tok::kFor;
      if (is("and")) return Tok::kAnd;
      if (is("not")) return Tok::kNot;
      if (is("try")) return Tok::kTry;
      if (is("del")) return Tok::kDel;
      break;
    case 4:
      if (is("None")) return Tok::kNone;
      if (is("True")) return Tok::kTrue;
      if (is("else")) return Tok::kElse;
      if (is("elif")) return Tok::kElif;
      if (is("from")) return Tok::kFrom;
      if (is("pass")) return Tok::kPass;
      if (is("with")) return Tok::kWith;
      break;
    case 5:
      if (is("False")) return Tok::kFalse;
      if (is("class")) return Tok::kClass;
      if (is("while")) return Tok::kWhile;
      if (is("yield")) return Tok::kYield;
      if (is("break")) return Tok::kBreak;
      if (is("raise")) return Tok::kRaise;
      if (is("async")) return Tok::kAsync;
      if (is("await")) return Tok::kAwait;
      break;
    case 6:
      if (is("return")) return Tok::kReturn;
      if (is("import")) return Tok::kImport;
      if (is("lambda")) return Tok::kLambda;
      if (is("except")) return Tok::kExcept;
      if (is("global")) return Tok::kGlobal;
      if (is("assert")) return Tok::kAssert;
      break;
    case 7:
      if (is("finally")) return Tok::kFinally;
      break;
    case 8:
      if (is("continue")) return Tok::kContinue;
      if (is("nonlocal")) return Tok::kNonlocal;
      break;
  }
  return Tok::kName;
}

// The lexer holds only a pointer into `text`, so the text must outlive it; offsets in tokens and
// errors count from the start of `text`, not from `begin`.
Lexer::Lexer(std::string_view text, uint32_t begin, uint32_t end, bool expression)
    : src_(text.data()), end_(end), pos_(begin), expression_(expression) {
  // Any NUL in the range stops lexing at the offset of the first one.
  if (std::memchr(src_ + begin, 0, end - begin)) {
    const char* nul = static_cast<const char*>(std::memchr(src_ + begin, 0, end - begin));
    fail_at(static_cast<uint32_t>(nul - src_), "source code cannot contain null bytes");
  }
  // A UTF-8 byte-order mark is recognised only at the very start of the whole text, and is
  // skipped.
  bool bom = begin == 0 && end >= 3 && std::memcmp(src_, "\xEF\xBB\xBF", 3) == 0;
  if (bom) pos_ = 3;
  // In expression mode the lexer never reads indentation or coding comments; only a whole file
  // lexed from offset 0 gets the coding check.
  if (expression_) at_line_start_ = false;
  else if (begin == 0) check_coding_line(bom);
}

namespace {

// Python's own codec names that ICU does not list.
constexpr std::string_view kPythonCodecs[] = {
    "utf-8-sig", "utf8-sig", "unicode-escape", "raw-unicode-escape", "rot-13", "rot13", "idna", "punycode",
    "palmos", "hp-roman8", "roman8", "mac-roman", "macroman", "mac-latin2", "mac-cyrillic", "mac-greek",
    "mac-iceland", "mac-turkish", "koi8-t", "kz1048", "ptcp154", "cp273", "cp1125", "tis-620", "latin-1",
    "iso-latin-1", "undefined", "unicode-internal", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be"};

// The encoding a coding comment names ("# -*- coding: latin-1 -*-"), or an
// empty view.
std::string_view coding_of(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\f')) ++i;
  // Only a line whose first non-blank character is '#' can name an encoding.
  if (i >= line.size() || line[i] != '#') return {};
  // "coding" may sit inside a longer word, so "fileencoding=utf-8" also matches.
  size_t at = line.find("coding", i);
  while (at != std::string_view::npos) {
    // Six is the length of "coding"; the byte after it must be ':' or '='.
    size_t p = at + 6;
    if (p < line.size() && (line[p] == ':' || line[p] == '=')) {
      ++p;
      while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
      size_t s = p;
      while (p < line.size() && (std::isalnum(static_cast<unsigned char>(line[p])) || line[p] == '-' ||
                                 line[p] == '_' || line[p] == '.'))
        ++p;
      // The name is the run of letters, digits, '-', '_' and '.'; an empty run keeps searching.
      if (p > s) return line.substr(s, p - s);
    }
    // Searching again from one byte on lets a later "coding:" count after an earlier "coding" with
    // no ':' or '='.
    at = line.find("coding", at + 1);
  }
  return {};
}

}  // namespace

// A coding comment on the first or second line must name a known encoding
// (the text itself is UTF-8: the loader has no text for other files), and
// only UTF-8 after a BOM.
void Lexer::check_coding_line(bool bom) {
  // Starts after the BOM when there is one.
  std::string_view text(src_ + pos_, end_ - pos_);
  for (int line_no = 0; line_no < 2; ++line_no) {
    // With no line break the whole rest of the text is taken as the line.
    size_t nl = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, nl);
    std::string_view name = coding_of(line);
    if (!name.empty()) {
      std::string norm(name);
      // Underscores become hyphens and letters are lowercased, so "UTF_8" becomes "utf-8".
      for (char& c : norm) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // After a BOM only "utf-8" itself will do, as CPython reads it.
      bool utf8 = norm == "utf-8" || norm.rfind("utf-8-", 0) == 0;
      if (bom && !utf8) fail_at(pos_, "encoding problem with BOM");
      // The "utf8" spelling is added only after the BOM test, so with a BOM it is refused.
      utf8 |= norm == "utf8";
      if (!utf8 && !is_known_charset(norm)) {
        bool python_codec = false;
        // Checks the normalised name against each entry of the table above.
        for (std::string_view c : kPythonCodecs) python_codec |= norm == c;
        if (!python_codec) fail_at(pos_, "unknown encoding");
      }
      // The first coding comment found settles the matter; later ones are not read.
      return;
    }
    // The second line counts only after a blank or comment-only first line.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\f')) ++i;
    // Stops when the first line holds code, or when the text has no second line.
    if ((i < line.size() && line[i] != '#') || nl == std::string_view::npos) return;
    // Drops the line with its ending, taking "\r\n" as one ending.
    text.remove_prefix(nl + ((text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n') ? 2 : 1));
  }
}

// The bracket stack keeps each opener and its offset; the offset names the unclosed bracket when
// the text ends.
void Lexer::open_bracket(unsigned char c, uint32_t at_offset) {
  if (brackets_ >= kMaxBracketDepth) fail_at(at_offset, "too many nested parentheses");
  bracket_chars_[brackets_] = c;
  bracket_offsets_[brackets_] = at_offset;
  ++brackets_;
}

// Only the innermost open bracket can be closed; a ']' while '(' is innermost fails at the ']'.
void Lexer::close_bracket(unsigned char c, uint32_t at_offset) {
  if (brackets_ == 0) fail_at(at_offset, "unmatched closing parenthesis");
  unsigned char open = bracket_chars_[brackets_ - 1];
  if ((c == ')' && open != '(') || (c == ']' && open != '[') || (c == '}' && open != '{'))
    fail_at(at_offset, "closing parenthesis does not match opening parenthesis");
  --brackets_;
}

// Reads the indentation of a line at the start of a logical line. Blank
// and comment-only lines are skipped whole. Returns true when INDENT or
// DEDENT tokens are pending.
bool Lexer::line_start() {
  // Loops until a line with code or the end of text, consuming blank and comment-only lines whole.
  for (;;) {
    // col uses tab stops of 8 and altcol counts each tab as 1: "\t  " gives col 10, altcol 3,
    // while "  \t" gives col 8, altcol 3.
    uint32_t col = 0, altcol = 0;
    uint32_t p = pos_;
    // A backslash that splits the indentation fixes the line's column where
    // it stands; one at column 0 fixes nothing (the next physical line's
    // indentation counts, as CPython reads it).
    uint32_t cont_col = 0;
    for (;; ++p) {
      // at() returns 0 past the end, so reading before the bound check is harmless.
      unsigned char c = at(p);
      if (p >= end_) break;
      if (c == ' ') {
        ++col;
        ++altcol;
      } else if (c == '\t') {
        col = (col / kTabSize + 1) * kTabSize;
        ++altcol;
      } else if (c == '\f') {
        // A form feed resets both counts, so only what follows it counts.
        col = altcol = 0;
      } else if (c == '\\' && (at(p + 1) == '\n' || at(p + 1) == '\r')) {
        if (cont_col == 0) cont_col = col;
        // Leaves p on the last byte of the line ending; the loop's ++p steps past it.
        p += (at(p + 1) == '\r' && at(p + 2) == '\n') ? 2 : 1;
        // A continuation with nothing after it cannot start a line.
        if (p + 1 >= end_) fail_at(p, "unexpected EOF while parsing");
      } else {
        break;
      }
    }
    // For "    \\\n  x" cont_col is 4, so the line counts as column 4, not 2.
    if (cont_col != 0) col = altcol = cont_col;
    unsigned char c = at(p);
    // Indentation ran into the end of text: no token here, next() handles the end.
    if (p >= end_) {
      pos_ = p;
      at_line_start_ = false;
      return false;
    }
    if (c == '#' || c == '\n' || c == '\r') {
      // A blank line: skip the comment and the line end.
      while (p < end_ && at(p) != '\n' && at(p) != '\r') ++p;
      // A "\r\n" pair is skipped as a single line end.
      if (at(p) == '\r' && at(p + 1) == '\n') ++p;
      if (p < end_) ++p;
      pos_ = p;
      continue;
    }
    pos_ = p;
    at_line_start_ = false;
    // The top of the indentation stack; level 0 is column 0.
    uint32_t top = cols_[indent_];
    if (col == top) {
      // Equal columns with unequal altcols fail: eight spaces give altcol 8, one tab gives altcol
      // 1.
      if (altcol != altcols_[indent_]) fail_at(p, "inconsistent use of tabs and spaces in indentation");
    } else if (col > top) {
      if (indent_ + 1 >= kMaxIndentDepth) fail_at(p, "too many levels of indentation");
      // A deeper line must be deeper under both readings, or the mix of tabs and spaces is
      // ambiguous.
      if (altcol <= altcols_[indent_]) fail_at(p, "inconsistent use of tabs and spaces in indentation");
      ++indent_;
      cols_[indent_] = col;
      altcols_[indent_] = altcol;
      pending_indent_ = true;
    } else {
      // Pops each level deeper than the line, one DEDENT apiece: with stack 0,4,8 a line at column
      // 4 pops once; at column 2 it pops to 0 and then fails the match below.
      while (indent_ > 0 && col < cols_[indent_]) {
        ++pending_dedents_;
        --indent_;
      }
      if (col != cols_[indent_]) fail_at(p, "unindent does not match any outer indentation level");
      if (altcol != altcols_[indent_]) fail_at(p, "inconsistent use of tabs and spaces in indentation");
    }
    // At most one of the two is set by one call: an indent pushes one level, a dedent only pops.
    return pending_indent_ || pending_dedents_;
  }
}

// Queued DEDENTs go out before a queued INDENT, and both before any text is read.
Token Lexer::next() {
  if (pending_dedents_) {
    --pending_dedents_;
    // INDENT and DEDENT are zero-width tokens at the current position.
    return {Tok::kDedent, 0, 0, false, false, pos_, pos_};
  }
  if (pending_indent_) {
    pending_indent_ = false;
    return {Tok::kIndent, 0, 0, false, false, pos_, pos_};
  }
  if (!fstrings_.empty()) {
    const FString& fs = fstrings_.back();
    // Inside an f-string, text is literal when no field is open or the innermost field is in its
    // format spec; otherwise ordinary tokens are read.
    if (fs.depth == 0 || fs.fields[fs.depth - 1].kind == kSpec) return scan_fstring_literal();
  }
  for (;;) {
    // Indentation is read only outside brackets, so lines inside parentheses never change it.
    if (at_line_start_ && brackets_ == 0) {
      // The recursion hands out the token that line_start just queued.
      if (line_start()) return next();
    }
    // Whitespace, comments, continuations and line ends.
    unsigned char c = at(pos_);
    while (c == ' ' || c == '\t' || c == '\f') c = at(++pos_);
    if (c == '#') {
      while (pos_ < end_ && at(pos_) != '\n' && at(pos_) != '\r') ++pos_;
      c = at(pos_);
    }
    // At the end the order is fixed: open-string and bracket errors first, then a last NEWLINE if
    // the line had tokens, then one DEDENT per call for each open level, then ENDMARKER on every
    // further call.
    if (pos_ >= end_) {
      if (!fstrings_.empty()) fail_at(pos_, "unterminated f-string literal");
      if (brackets_ > 0 && !expression_) fail_at(bracket_offsets_[brackets_ - 1], "'(' was never closed");
      if (line_has_tokens_ && !expression_) {
        line_has_tokens_ = false;
        return {Tok::kNewline, 0, 0, false, false, pos_, pos_};
      }
      if (indent_ > 0) {
        --indent_;
        return {Tok::kDedent, 0, 0, false, false, pos_, pos_};
      }
      return {Tok::kEndMarker, 0, 0, false, false, pos_, pos_};
    }
    if (c == '\n' || c == '\r') {
      uint32_t start = pos_;
      pos_ += (c == '\r' && at(pos_ + 1) == '\n') ? 2 : 1;
      // Line ends inside brackets, or anywhere in expression mode, are skipped like spaces.
      if (brackets_ > 0 || expression_) continue;
      // A line end after no tokens gives no NEWLINE, so a blank line never yields an empty logical
      // line.
      if (!line_has_tokens_) {
        at_line_start_ = true;
        continue;
      }
      line_has_tokens_ = false;
      at_line_start_ = true;
      // The NEWLINE token spans the line-end bytes themselves.
      return {Tok::kNewline, 0, 0, false, false, start, pos_};
    }
    // A backslash before a line end joins the lines: no NEWLINE, and at_line_start_ stays false so
    // the next line's indentation is not read.
    if (c == '\\') {
      unsigned char n = at(pos_ + 1);
      if (n == '\n' || n == '\r') {
        // Skips the backslash and its one- or two-byte line end.
        pos_ += (n == '\r' && at(pos_ + 2) == '\n') ? 3 : 2;
        if (pos_ >= end_) fail_at(pos_, "unexpected EOF while parsing");
        continue;
      }
      fail_at(pos_, "unexpected character after line continuation character");
    }
    break;
  }
  line_has_tokens_ = true;
  uint32_t start = pos_;
  unsigned char c = at(pos_);
  // Any byte of 0x80 or above may start a name; the name is judged whole in scan_name.
  if (is_name_byte(c) && !is_digit(c)) return scan_name(start);
  // ".5" is a number, while a lone "." is an operator.
  if (is_digit(c) || (c == '.' && is_digit(at(pos_ + 1)))) return scan_number(start);
  if (c == '\'' || c == '"') return scan_string(start, 0, 0);
  return scan_operator(start);
}

Token Lexer::scan_name(uint32_t start) {
  bool ascii = true;
  // Takes the whole run of name bytes; non-ASCII runs are checked after.
  while (pos_ < end_ && is_name_byte(at(pos_))) {
    if (at(pos_) >= 0x80) ascii = false;
    ++pos_;
  }
  uint32_t n = pos_ - start;
  unsigned char q = at(pos_);
  // Letters right before a quote may be a string prefix: `rb"x"` has two; "bar" is too long, so
  // `bar"x"` lexes as a name, then a string.
  if (ascii && n <= 2 && (q == '\'' || q == '"')) {
    uint8_t bits = prefix_bits(src_ + start, n);
    // An invalid prefix such as "bu" stays a name, and the quote starts a separate string.
    if (bits != 0xFF) return scan_string(start, n, bits);
  }
  if (!ascii) {
    // Judge the name as CPython does: normalised (NFKC), it must start
    // with XID_Start or '_' and go on with XID_Continue.
    std::string_view text(src_ + start, n);
    // Validity is judged on the NFKC form, which the parser later stores for names it changes.
    std::string norm = nfkc(text);
    size_t p = 0;
    bool first = true;
    while (p < norm.size()) {
      char32_t cp = decode_utf8(norm, &p);
      bool ok = first ? (cp == '_' || is_xid_start(cp)) : is_xid_continue(cp);
      first = false;
      if (!ok) {
        // Point at the offending character in the source.
        size_t q2 = 0;
        while (q2 < text.size()) {
          size_t before = q2;
          char32_t sc = decode_utf8(text, &q2);
          bool sok = before == 0 ? (sc == '_' || is_xid_start(sc)) : is_xid_continue(sc);
          if (!sok) fail_at(start + static_cast<uint32_t>(before), "invalid character in identifier");
        }
        fail_at(start, "invalid character in identifier");
      }
    }
    // Non-ASCII names are never keywords; the cooked flag tells the parser to normalise.
    return {Tok::kName, 0, 0, false, true, start, pos_};
  }
  Tok kind = keyword_kind(std::string_view(src_ + start, n));
  return {kind, 0, 0, false, false, start, pos_};
}

namespace {

// Whether the letters after a number begin a keyword that may follow it
// ("1if x else y"); CPython warns there and stops the number.
bool keyword_follows(const char* p, uint32_t left) {
  // Compares only within the `left` bytes before the end.
  auto starts = [&](const char* k) {
    size_t n = std::strlen(k);
    return left >= n && std::memcmp(p, k, n) == 0;
  };
  // The caller guarantees at least one byte is left, so p[0] is readable.
  switch (p[0]) {
    case 'a': return starts("and");
    case 'e': return starts("else");
    case 'f': return starts("for");
    // "if", "in" and "is" all need just two letters.
    case 'i': return left >= 2 && (p[1] == 'f' || p[1] == 'n' || p[1] == 's');
    case 'o': return starts("or");
    case 'n': return starts("not");
    default: return false;
  }
}

}  // namespace

Token Lexer::scan_number(uint32_t start) {
  // A name byte right after a number fails unless a listed keyword starts there: "1if" passes,
  // "1abc" fails at 'a'.
  auto end_of_number = [&](const char* kind_message) {
    unsigned char c = at(pos_);
    if (pos_ < end_ && is_name_byte(c) && !keyword_follows(src_ + pos_, end_ - pos_)) fail_at(pos_, kind_message);
  };
  // Digits with single underscores between them; false when none.
  auto digits = [&](auto is_ok, const char* message) {
    if (!is_ok(at(pos_))) return false;
    for (;;) {
      while (is_ok(at(pos_))) ++pos_;
      if (at(pos_) != '_') return true;
      ++pos_;
      if (!is_ok(at(pos_))) fail_at(pos_, message);
    }
  };
  auto dec = [](unsigned char c) { return is_digit(c); };
  NumberKind kind = NumberKind::kInt;
  unsigned char c = at(pos_);
  // Hexadecimal, with either "0x" or "0X".
  if (c == '0' && (at(pos_ + 1) | 0x20) == 'x') {
    pos_ += 2;
    // One underscore may follow the base prefix, as in "0x_ff".
    if (at(pos_) == '_') ++pos_;
    if (!digits([](unsigned char d) { return is_hex(d); }, "invalid hexadecimal literal"))
      fail_at(pos_, "invalid hexadecimal literal");
    end_of_number("invalid hexadecimal literal");
    return {Tok::kNumber, 0, 0, false, false, start, pos_};
  }
  if (c == '0' && ((at(pos_ + 1) | 0x20) == 'o' || (at(pos_ + 1) | 0x20) == 'b')) {
    bool octal = (at(pos_ + 1) | 0x20) == 'o';
    pos_ += 2;
    if (at(pos_) == '_') ++pos_;
    // The unary '+' turns each captureless lambda into a function pointer, so both branches share
    // a type.
    auto ok = octal ? +[](unsigned char d) { return d >= '0' && d <= '7'; }
                    : +[](unsigned char d) { return d == '0' || d == '1'; };
    const char* message = octal ? "invalid octal literal" : "invalid binary literal";
    if (!digits(ok, message)) fail_at(pos_, message);
    // "0o18" reads "1", then fails at the '8'; "0o8" fails already in digits() as having no octal
    // digit.
    if (is_digit(at(pos_))) fail_at(pos_, octal ? "invalid digit in octal literal" : "invalid digit in binary literal");
    end_of_number(message);
    return {Tok::kNumber, 0, 0, false, false, start, pos_};
  }
  bool leading_zero = c == '0';
  // A number starting with '.' has no integer part.
  if (c != '.') digits(dec, "invalid decimal literal");
  bool nonzero_int = false;
  // Zeros and underscores alone are allowed: "00" passes, "012" marks a nonzero part.
  if (leading_zero) {
    for (uint32_t p = start; p < pos_; ++p)
      if (src_[p] != '0' && src_[p] != '_') nonzero_int = true;
  }
  bool is_float = false;
  if (at(pos_) == '.') {
    ++pos_;
    is_float = true;
    // Digits after the point are optional, so "1." is a float.
    digits(dec, "invalid decimal literal");
  }
  if ((at(pos_) | 0x20) == 'e') {
    uint32_t e = pos_;
    ++pos_;
    if (at(pos_) == '+' || at(pos_) == '-') {
      ++pos_;
      // A sign in the exponent must be followed by a digit: "1e+" fails.
      if (!is_digit(at(pos_))) fail_at(pos_, "invalid decimal literal");
      digits(dec, "invalid decimal literal");
      is_float = true;
    } else if (is_digit(at(pos_))) {
      digits(dec, "invalid decimal literal");
      is_float = true;
    } else {
      // "1else": the number ends before the letter.
      pos_ = e;
      end_of_number("invalid decimal literal");
      // A leading-zero integer is refused here too, as "012else" never reaches the check below.
      if (leading_zero && nonzero_int && !is_float)
        fail_at(start, "leading zeros in decimal integer literals are not permitted");
      return {Tok::kNumber, 0, 0, false, false, start, pos_};
    }
  }
  if ((at(pos_) | 0x20) == 'j') {
    ++pos_;
    kind = NumberKind::kImaginary;
  } else if (is_float) {
    kind = NumberKind::kFloat;
  }
  // Leading zeros are refused only in plain integers: "012.5" and "012j" pass.
  if (leading_zero && nonzero_int && kind == NumberKind::kInt)
    fail_at(start, "leading zeros in decimal integer literals are not permitted");
  end_of_number(kind == NumberKind::kImaginary ? "invalid imaginary literal" : "invalid decimal literal");
  Token t{Tok::kNumber, 0, 0, false, false, start, pos_};
  // Number tokens reuse the prefix field to carry their NumberKind.
  t.prefix = static_cast<uint8_t>(kind);
  return t;
}

void Lexer::skip_string_body(uint32_t start, unsigned char quote, bool triple, bool) {
  for (;;) {
    if (pos_ >= end_)
      fail_at(start, triple ? "unterminated triple-quoted string literal" : "unterminated string literal");
    unsigned char c = at(pos_);
    // In a triple-quoted string a quote ends it only as the first of three in a row.
    if (c == quote) {
      if (!triple) {
        ++pos_;
        return;
      }
      if (at(pos_ + 1) == quote && at(pos_ + 2) == quote) {
        pos_ += 3;
        return;
      }
      // A lone quote inside a triple-quoted string is text.
      ++pos_;
    } else if (c == '\\') {
      // A backslash always skips the next byte, or a "\r\n" pair, so an escaped quote or line end
      // never ends the string.
      pos_ += (at(pos_ + 1) == '\r' && at(pos_ + 2) == '\n') ? 3 : 2;
    } else if ((c == '\n' || c == '\r') && !triple) {
      fail_at(start, "unterminated string literal");
    } else {
      ++pos_;
    }
  }
}

Token Lexer::scan_string(uint32_t start, uint32_t prefix_len, uint8_t prefix) {
  unsigned char quote = at(pos_);
  // `''` followed by anything other than a third quote is an empty string, not the start of a
  // triple quote.
  bool triple = at(pos_ + 1) == quote && at(pos_ + 2) == quote;
  pos_ += triple ? 3 : 1;
  Token t{Tok::kString, prefix, static_cast<uint8_t>(prefix_len), triple, false, start, 0};
  // For f- and t-strings only the opening token is returned here; the body is tokenized later
  // through the pushed state.
  if (prefix & (kPrefixFormat | kPrefixTemplate)) {
    if (fstrings_.size() >= kMaxFStringDepth) fail_at(start, "f-string: expressions nested too deeply");
    FString fs{quote, triple, (prefix & kPrefixRaw) != 0};
    fstrings_.push_back(fs);
    t.kind = Tok::kFStringStart;
    t.end = pos_;
    return t;
  }
  uint32_t body = pos_;
  skip_string_body(start, quote, triple, prefix & kPrefixRaw);
  t.end = pos_;
  // Whether the parser must decode the body to check it: escapes, or
  // non-ASCII text in bytes.
  for (uint32_t p = body; p < pos_; ++p) {
    unsigned char c = at(p);
    if ((c == '\\' && !(prefix & kPrefixRaw)) || (c >= 0x80 && (prefix & kPrefixBytes))) {
      t.cooked = true;
      break;
    }
  }
  return t;
}

Token Lexer::scan_fstring_literal() {
  FString& fs = fstrings_.back();
  // Called only when no field is open or the innermost is in a spec, so depth above 0 means inside
  // a spec.
  bool in_spec = fs.depth > 0;
  uint32_t start = pos_;
  for (;;) {
    if (pos_ >= end_) fail_at(start, fs.triple ? "unterminated triple-quoted f-string literal" : "unterminated f-string literal");
    unsigned char c = at(pos_);
    if (c == fs.quote && (!fs.triple || (at(pos_ + 1) == fs.quote && at(pos_ + 2) == fs.quote))) {
      // Pending literal text goes out first; the closing quote is met again on the next call.
      if (pos_ > start) return make(Tok::kFStringMiddle, start);
      if (in_spec) fail_at(pos_, "f-string: expecting '}'");
      pos_ += fs.triple ? 3 : 1;
      // Popping resumes the enclosing f-string, if any, at its open field.
      fstrings_.pop_back();
      return make(Tok::kFStringEnd, start);
    }
    if ((c == '\n' || c == '\r') && !fs.triple) {
      if (in_spec) fail_at(pos_, "f-string: newlines are not allowed in format specifiers for single quoted f-strings");
      fail_at(start, "unterminated f-string literal");
    }
    if (c == '\\') {
      unsigned char n = at(pos_ + 1);
      // In raw f-strings a backslash protects only a following quote or backslash.
      if (fs.raw) {
        pos_ += (n == fs.quote || n == '\\') ? 2 : 1;
      } else if (n == 'N' && at(pos_ + 2) == '{') {
        pos_ += 3;
        while (pos_ < end_ && at(pos_) != '}' && at(pos_) != fs.quote && at(pos_) != '\n') ++pos_;
        if (at(pos_) == '}') ++pos_;
      } else if (n == '{' || n == '}') {
        // Steps only past the backslash, so the brace is read on the next pass as a field or
        // doubled brace.
        ++pos_;
      } else {
        pos_ += (n == '\r' && at(pos_ + 2) == '\n') ? 3 : 2;
      }
      continue;
    }
    if (c == '{') {
      // "{{" is a literal brace outside a spec; inside one, '{' always opens a nested field.
      if (at(pos_ + 1) == '{' && !in_spec) {
        pos_ += 2;
        continue;
      }
      if (pos_ > start) return make(Tok::kFStringMiddle, start);
      if (fs.depth >= kMaxFieldDepth) fail_at(pos_, "f-string: expressions nested too deeply");
      // The field's '{' joins the bracket stack, so the matching '}' closes it like any bracket.
      open_bracket('{', pos_);
      ++pos_;
      // Records the bracket depth with the field's '{' open: from depth 0 it is 1, and a '}' or
      // ':' at depth 1 then belongs to this field.
      fs.fields[fs.depth++] = {kExpr, static_cast<uint16_t>(brackets_)};
      return make(Tok::kLBrace, start);
    }
    if (c == '}') {
      // Outside a spec, "}}" is a literal brace and a single '}' is an error.
      if (!in_spec) {
        if (at(pos_ + 1) == '}') {
          pos_ += 2;
          continue;
        }
        fail_at(pos_, "f-string: single '}' is not allowed");
      }
      if (pos_ > start) return make(Tok::kFStringMiddle, start);
      // In a spec, '}' ends the spec and closes the field.
      --fs.depth;
      close_bracket('}', pos_);
      ++pos_;
      return make(Tok::kRBrace, start);
    }
    ++pos_;
  }
}

Token Lexer::scan_operator(uint32_t start) {
  unsigned char c = at(pos_);
  unsigned char n = at(pos_ + 1);
  auto op = [&](Tok kind, uint32_t len) {
    pos_ += len;
    return make(kind, start);
  };
  auto with_eq = [&](Tok plain, Tok eq) { return n == '=' ? op(eq, 2) : op(plain, 1); };
  switch (c) {
    case '(':
    case '[':
      open_bracket(c, pos_);
      return op(c == '(' ? Tok::kLParen : Tok::kLBracket, 1);
    case '{':
      open_bracket(c, pos_);
      return op(Tok::kLBrace, 1);
    case ')':
    case ']':
      close_bracket(c, pos_);
      return op(c == ')' ? Tok::kRParen : Tok::kRBracket, 1);
    case '}': {
      if (!fstrings_.empty()) {
        FString& fs = fstrings_.back();
        // A '}' closes the field only when no inner brace is open: in f"{ {1:2}[1] }" the dict's
        // '}' leaves the field open.
        if (fs.depth > 0 && brackets_ == fs.fields[fs.depth - 1].brackets) --fs.depth;
      }
      close_bracket(c, pos_);
      return op(Tok::kRBrace, 1);
    }
    case ':':
      if (!fstrings_.empty()) {
        FString& fs = fstrings_.back();
        // A ':' at the field's own depth starts the spec, while one inside brackets, as in
        // f"{d[1:2]}", stays a slice colon; ":=" at that depth also reads as a spec starting with
        // "=".
        if (fs.depth > 0 && fs.fields[fs.depth - 1].kind == kExpr && brackets_ == fs.fields[fs.depth - 1].brackets) {
          // The format spec of a replacement field.
          fs.fields[fs.depth - 1].kind = kSpec;
          return op(Tok::kColon, 1);
        }
      }
      return with_eq(Tok::kColon, Tok::kColonEqual);
    case ',': return op(Tok::kComma, 1);
    case ';': return op(Tok::kSemi, 1);
    case '+': return with_eq(Tok::kPlus, Tok::kPlusEqual);
    case '-':
      // "->" is one token.
      if (n == '>') return op(Tok::kRArrow, 2);
      return with_eq(Tok::kMinus, Tok::kMinEqual);
    case '*':
      // Three-byte "**=" is tried before "**" and "*=".
      if (n == '*') return at(pos_ + 2) == '=' ? op(Tok::kDoubleStarEqual, 3) : op(Tok::kDoubleStar, 2);
      return with_eq(Tok::kStar, Tok::kStarEqual);
    case '/':
      if (n == '/') return at(pos_ + 2) == '=' ? op(Tok::kDoubleSlashEqual, 3) : op(Tok::kDoubleSlash, 2);
      return with_eq(Tok::kSlash, Tok::kSlashEqual);
    case '|': return with_eq(Tok::kVBar, Tok::kVBarEqual);
    case '&': return with_eq(Tok::kAmper, Tok::kAmperEqual);
    case '^': return with_eq(Tok::kCircumflex, Tok::kCircumflexEqual);
    case '%': return with_eq(Tok::kPercent, Tok::kPercentEqual);
    case '@': return with_eq(Tok::kAt, Tok::kAtEqual);
    case '=': return with_eq(Tok::kEqual, Tok::kEqEqual);
    case '~': return op(Tok::kTilde, 1);
    // A lone '!' is its own token, as used before an f-string conversion.
    case '!': return with_eq(Tok::kExclamation, Tok::kNotEqual);
    case '<':
      if (n == '<') return at(pos_ + 2) == '=' ? op(Tok::kLeftShiftEqual, 3) : op(Tok::kLeftShift, 2);
      if (n == '>') fail_at(pos_, "invalid syntax");  // '<>' is Barry's alone
      return with_eq(Tok::kLess, Tok::kLessEqual);
    case '>':
      if (n == '>') return at(pos_ + 2) == '=' ? op(Tok::kRightShiftEqual, 3) : op(Tok::kRightShift, 2);
      return with_eq(Tok::kGreater, Tok::kGreaterEqual);
    case '.':
      // Only three dots make an ellipsis; ".." lexes as two dots.
      if (n == '.' && at(pos_ + 2) == '.') return op(Tok::kEllipsis, 3);
      return op(Tok::kDot, 1);
    default:
      break;
  }
  // Any other byte, such as '$' or '?', is invalid; bytes of 0x80 and above never get here, as
  // they start names.
  fail_at(start, "invalid character");
}

}  // namespace vrn::py
