// The JavaScript/TypeScript/JSX lexer. The parser pulls one token at a time
// and decides every context-dependent case itself: a '/' becomes a regular
// expression through rescan_regex, a '}' continues a template through
// rescan_template_continuation, '>>' is split inside type arguments through
// split_gt, and JSX children and tags are read with next_jsx_child and
// next_jsx_tag. The lexer is a plain value: backtracking saves and restores
// its State.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lang/javascript/arena.h"
#include "lang/javascript/ast.h"
#include "lang/javascript/token.h"

namespace vrn::js {

struct Diagnostic {
  uint32_t start = 0;
  uint32_t end = 0;
  std::string_view message;  // static text
};

// Errors of one parse. `fatal` is sticky: once set the lexer yields only kEof.
struct Diagnostics {
  bool fatal = false;
  Diagnostic first_fatal;
  std::vector<Diagnostic> errors;  // recoverable early errors
};

struct Token {
  Tok kind = Tok::kEof;
  bool nl_before = false;     // a line terminator precedes the token
  bool escaped = false;       // a word or string with escape sequences
  bool legacy_octal = false;  // 010, 08, or a string with \0N or \8 (strict-mode errors)
  bool invalid_escape = false;  // template part whose escapes have no cooked value
  uint32_t start = 0;
  uint32_t end = 0;
};

class Lexer {
 public:
  Lexer(std::string_view source, Diagnostics* diags, bool module);

  Token tok;
  std::vector<Comment> comments;
  uint32_t hashbang_end = 0;  // length of a leading "#!" line, 0 when absent

  void next();
  void rescan_regex();                  // tok is '/' or '/='
  void rescan_template_continuation();  // tok is '}' closing a substitution
  void split_gt();                      // tok begins with '>': keep only that '>'
  void split_lt();                      // tok is '<<': keep only the first '<'
  void next_jsx_child();                // JSX text, '<', '{' or kEof
  void next_jsx_tag();                  // a token inside a JSX tag
  uint32_t pos() const { return pos_; }

  // First fatal error wins; the lexer then jumps to the end of the input.
  void fail(uint32_t start, uint32_t end, std::string_view message);
  void error(uint32_t start, uint32_t end, std::string_view message);
  Diagnostics& diags() { return *diags_; }

  // Cooked text of an escaped token, stored in `arena`.
  std::string_view cook_string(uint32_t start, uint32_t end, TextArena& arena);  // inside the quotes
  std::string_view cook_template(uint32_t start, uint32_t end, TextArena& arena);
  std::string_view cook_identifier(uint32_t start, uint32_t end, TextArena& arena);
  std::string_view cook_jsx(uint32_t start, uint32_t end, TextArena& arena);  // decodes entities

  struct State {
    Token tok;
    uint32_t pos;
    uint32_t comments;
  };
  State save() const { return {tok, pos_, static_cast<uint32_t>(comments.size())}; }
  void restore(const State& s) {
    tok = s.tok;
    pos_ = s.pos;
    comments.resize(s.comments);
  }

 private:
  unsigned char at(uint32_t i) const { return i < len_ ? static_cast<unsigned char>(src_[i]) : 0; }
  bool skip_trivia();  // false after a fatal error
  bool skip_trivia_slow();
  void scan_identifier_rest(bool escaped, bool ascii);
  bool scan_unicode_escape(uint32_t* p, char32_t* cp);
  void scan_number();
  void scan_string(unsigned char quote);
  void scan_template(uint32_t from);
  void scan_punctuator(unsigned char c);
  void line_comment(uint32_t from);

  const char* src_;
  uint32_t len_;
  uint32_t pos_ = 0;
  bool module_;
  Diagnostics* diags_;
};

Tok keyword_kind(std::string_view word);  // kIdentifier when not a keyword

}  // namespace vrn::js
