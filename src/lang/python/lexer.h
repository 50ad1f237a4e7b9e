// The Python tokenizer. The parser pulls one token at a time. It yields
// NEWLINE at the end of each logical line, INDENT and DEDENT as indentation
// changes (tabs to multiples of 8, and a second reading with tabs of width 1
// to reject inconsistent mixes), nothing for blank and comment-only lines
// or inside brackets, and f-strings and t-strings as nested token streams:
// FSTRING_START, literal pieces (FSTRING_MIDDLE), '{' expression tokens
// ['=' '!' NAME ':' spec pieces...] '}', FSTRING_END. Soft keywords (match,
// case, type, _) are plain names. Errors throw SyntaxFailure (see
// parser_impl.h): the parser catches it at its entry.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/python/token.h"

namespace vrn::py {

struct Token {
  Tok kind = Tok::kEndMarker;
  uint8_t prefix = 0;      // strings: kPrefix... bits (strings.h)
  uint8_t prefix_len = 0;  // strings: letters before the quote
  bool triple = false;     // strings: ''' or """
  bool cooked = false;     // names: not plain ASCII (may need NFKC)
  uint32_t start = 0;
  uint32_t end = 0;
};

// Thrown on the first syntax error; caught by the parser's entry points.
struct SyntaxFailure {
  uint32_t offset;
  std::string_view message;
};

[[noreturn]] void fail_at(uint32_t offset, std::string_view message);

class Lexer {
 public:
  // Tokenizes text[begin, end) with offsets into `text`. `expression`: the
  // content of a string annotation, read as if in parentheses.
  Lexer(std::string_view text, uint32_t begin, uint32_t end, bool expression);

  Token next();

  // The state is a plain value: the parser saves and restores it to try a
  // soft-keyword statement.
  struct FieldState {
    uint8_t kind;        // kLiteral, kExpr, kSpec
    uint16_t brackets;   // bracket depth inside the field when it opened
  };
  struct FString {
    uint8_t quote;
    bool triple;
    bool raw;
    uint8_t depth = 0;   // fields open (at most kMaxFieldDepth)
    FieldState fields[4];
  };
  enum : uint8_t { kLiteral, kExpr, kSpec };

 private:
  unsigned char at(uint32_t i) const { return i < end_ ? static_cast<unsigned char>(src_[i]) : 0; }
  bool line_start();                   // indentation of a new line; true when a token is ready
  Token make(Tok kind, uint32_t start) { return {kind, 0, 0, false, false, start, pos_}; }
  Token scan_number(uint32_t start);
  Token scan_name(uint32_t start);
  Token scan_string(uint32_t start, uint32_t prefix_len, uint8_t prefix);
  Token scan_operator(uint32_t start);
  Token scan_fstring_literal();
  void skip_string_body(uint32_t start, unsigned char quote, bool triple, bool raw);
  void open_bracket(unsigned char c, uint32_t at);
  void close_bracket(unsigned char c, uint32_t at);
  void check_coding_line(bool bom);

  const char* src_;
  uint32_t end_;
  uint32_t pos_;
  bool expression_;
  bool at_line_start_ = true;
  bool line_has_tokens_ = false;  // a token of the current logical line was emitted
  bool eof_done_ = false;
  uint32_t pending_dedents_ = 0;
  bool pending_indent_ = false;
  uint32_t indent_ = 0;  // levels open
  uint32_t cols_[kMaxIndentDepth + 1] = {};
  uint32_t altcols_[kMaxIndentDepth + 1] = {};
  uint32_t brackets_ = 0;
  unsigned char bracket_chars_[kMaxBracketDepth + 1] = {};
  uint32_t bracket_offsets_[kMaxBracketDepth + 1] = {};
  std::vector<FString> fstrings_;
};

}  // namespace vrn::py
