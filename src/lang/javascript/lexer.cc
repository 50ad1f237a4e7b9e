/*
 * Splits JavaScript and TypeScript source into tokens on demand. The caller calls next() for each
 * token, and uses the rescan and split methods where only context tells a slash from a regular
 * expression, a '}' from the rest of a template, or '>>' from two '>'. Each scan reads and
 * advances the shared cursor pos_, writes the current token into tok, and records comments as it
 * skips trivia. An error that stops lexing goes through fail(), which keeps only the first such
 * error and moves the cursor to the end, so every later call yields end of file. The cook
 * functions turn escaped token text into its value, written into arena buffers.
 */
#include "lang/javascript/lexer.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn::js {

namespace {

// This is an unaligned 8-byte read done through memcpy; the caller must make sure eight bytes
// remain from p.
uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The first position from `p` on that holds no ' ' (or `len`).
uint32_t skip_spaces(const char* src, uint32_t p, uint32_t len) {
  // XOR with eight spaces leaves a zero byte for each space. On little-endian, trailing zero bits
  // divided by 8 give the index of the first non-space byte: for "  ab" followed by spaces, byte 2
  // is the first nonzero, countr_zero lies in 16..23, and 16/8 = 2. On other byte orders the loop
  // breaks and the byte loop below finishes the run.
  while (p + 8 <= len) {
    uint64_t other = load8(src + p) ^ 0x2020202020202020ull;  // zero bytes are spaces
    if (other) {
      if constexpr (std::endian::native == std::endian::little)
        return p + static_cast<uint32_t>(std::countr_zero(other)) / 8;
      break;
    }
    p += 8;
  }
  while (p < len && src[p] == ' ') ++p;
  return p;
}

// An entry of the keyword table: a word's text and its token kind.
struct Word {
  std::string_view text;
  Tok kind;
};

// These are the reserved words and the contextual words the parser asks for by kind. Their lengths
// run from 2 ("do") to 11 ("constructor"), which keyword_kind's length bounds and the 16-bit masks
// of kWordLengths rely on.
constexpr Word kWords[] = {
    {"break", Tok::kBreak}, {"case", Tok::kCase}, {"catch", Tok::kCatch}, {"class", Tok::kClass},
    {"const", Tok::kConst}, {"continue", Tok::kContinue}, {"debugger", Tok::kDebugger},
    {"default", Tok::kDefault}, {"delete", Tok::kDelete}, {"do", Tok::kDo}, {"else", Tok::kElse},
    {"enum", Tok::kEnum}, {"export", Tok::kExport}, {"extends", Tok::kExtends}, {"false", Tok::kFalse},
    {"finally", Tok::kFinally}, {"for", Tok::kFor}, {"function", Tok::kFunction}, {"if", Tok::kIf},
    {"import", Tok::kImport}, {"in", Tok::kIn}, {"instanceof", Tok::kInstanceof}, {"new", Tok::kNew},
    {"null", Tok::kNull}, {"return", Tok::kReturn}, {"super", Tok::kSuper}, {"switch", Tok::kSwitch},
    {"this", Tok::kThis}, {"throw", Tok::kThrow}, {"true", Tok::kTrue}, {"try", Tok::kTry},
    {"typeof", Tok::kTypeof}, {"var", Tok::kVar}, {"void", Tok::kVoid}, {"while", Tok::kWhile},
    {"with", Tok::kWith}, {"implements", Tok::kImplements}, {"interface", Tok::kInterface},
    {"let", Tok::kLet}, {"package", Tok::kPackage}, {"private", Tok::kPrivate},
    {"protected", Tok::kProtected}, {"public", Tok::kPublic}, {"static", Tok::kStatic},
    {"yield", Tok::kYield}, {"abstract", Tok::kAbstract}, {"accessor", Tok::kAccessor},
    {"any", Tok::kAny}, {"as", Tok::kAs}, {"asserts", Tok::kAsserts}, {"async", Tok::kAsync},
    {"await", Tok::kAwait}, {"bigint", Tok::kBigintKw}, {"boolean", Tok::kBooleanKw},
    {"constructor", Tok::kConstructor}, {"declare", Tok::kDeclare}, {"from", Tok::kFrom},
    {"get", Tok::kGet}, {"global", Tok::kGlobal}, {"infer", Tok::kInfer}, {"is", Tok::kIs},
    {"keyof", Tok::kKeyof}, {"meta", Tok::kMeta}, {"module", Tok::kModule},
    {"namespace", Tok::kNamespace}, {"never", Tok::kNever}, {"number", Tok::kNumberKw},
    {"object", Tok::kObjectKw}, {"of", Tok::kOf}, {"out", Tok::kOut}, {"override", Tok::kOverride},
    {"readonly", Tok::kReadonly}, {"require", Tok::kRequire}, {"satisfies", Tok::kSatisfies},
    {"set", Tok::kSet}, {"string", Tok::kStringKw}, {"symbol", Tok::kSymbolKw},
    {"target", Tok::kTarget}, {"type", Tok::kType}, {"undefined", Tok::kUndefined},
    {"unique", Tok::kUnique}, {"unknown", Tok::kUnknown}, {"using", Tok::kUsing},
    {"intrinsic", Tok::kIntrinsic}, {"assert", Tok::kAssert},
};

// The size is a power of two, so & (kTableSize - 1) takes the hash modulo the size. It is several
// times the word count, which keeps probe runs short.
constexpr size_t kTableSize = 512;

// Mixes the length with the first, last and middle bytes. It reads s[0], so it needs n >= 1, and
// keyword_kind only calls it for lengths 2..11.
constexpr uint32_t word_hash(const char* s, size_t n) {
  return (static_cast<uint32_t>(n) * 97u + static_cast<unsigned char>(s[0]) * 31u +
          static_cast<unsigned char>(s[n - 1]) * 7u + static_cast<unsigned char>(s[n / 2]) * 131u) &
         (kTableSize - 1);
}

// Built at compile time with linear probing: a word whose slot is taken goes to the next slot,
// wrapping round at the end. An empty text marks a free slot, and a lookup stops at one.
struct WordTable {
  std::array<Word, kTableSize> slots{};
  constexpr WordTable() {
    for (const Word& w : kWords) {
      uint32_t h = word_hash(w.text.data(), w.text.size());
      while (!slots[h].text.empty()) h = (h + 1) & (kTableSize - 1);
      slots[h] = w;
    }
  }
};

// Being constexpr, the table is built by the compiler, with no start-up cost and no
// order-of-initialisation question.
constexpr WordTable kWordTable;

// For each first byte, a bit per length of the words that start with it:
// most identifiers are turned away by that alone.
constexpr std::array<uint16_t, 256> kWordLengths = [] {
  std::array<uint16_t, 256> t{};
  // For example, the 'd' entry gets bits 2 ("do"), 6 ("delete"), 7 ("default", "declare") and 8
  // ("debugger"), so "dog" is rejected at once because bit 3 is clear.
  for (const Word& w : kWords) t[static_cast<unsigned char>(w.text[0])] |= static_cast<uint16_t>(1u << w.text.size());
  return t;
}();

// Character classes of ASCII bytes.
enum : uint8_t { kIdStart = 1, kIdPart = 2, kDigit = 4, kHex = 8, kTrivia = 16 };

// Bytes 0x80 and above are marked only as trivia, never as identifier bytes. Non-ASCII text
// therefore always falls to the slow paths, which decode UTF-8 and test the code point.
constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kIdStart | kIdPart;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kIdStart | kIdPart;
  t['$'] = t['_'] = kIdStart | kIdPart;
  for (int c = '0'; c <= '9'; ++c) t[c] = kIdPart | kDigit | kHex;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHex;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHex;
  // Bytes that may start blanks, a line break or a comment (skip_trivia).
  for (int c : {' ', '\t', '\v', '\f', '\n', '\r', '/', '<', '-'}) t[c] |= kTrivia;
  for (int c = 0x80; c < 256; ++c) t[c] |= kTrivia;
  return t;
}

constexpr std::array<uint8_t, 256> kClass = make_classes();

// Returns -1 for any byte that is no hex digit; callers use the sign as their test.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Covers the ASCII line ends and U+2028, U+2029.
bool is_line_terminator_cp(char32_t cp) { return cp == '\n' || cp == '\r' || cp == 0x2028 || cp == 0x2029; }

// JavaScript white space: Unicode Space_Separator plus tab, VT, FF, NBSP, ZWNBSP.
bool is_js_space_cp(char32_t cp) {
  // U+FEFF is a format character, not a space separator, so it is accepted first. U+0085 and
  // U+180E are refused whatever is_unicode_space says of them. Line terminators are refused here
  // because callers handle them apart, since they set nl_before.
  if (cp == 0xFEFF) return true;
  if (cp == 0x85 || cp == 0x180E || is_line_terminator_cp(cp)) return false;
  return is_unicode_space(cp);
}

bool id_start_cp(char32_t cp) { return cp < 0x80 ? (kClass[cp] & kIdStart) != 0 : is_id_start(cp); }
// ZWNJ and ZWJ (U+200C, U+200D) may continue an identifier but not start one.
bool id_part_cp(char32_t cp) {
  return cp < 0x80 ? (kClass[cp] & kIdPart) != 0 : (is_id_continue(cp) || cp == 0x200C || cp == 0x200D);
}

}  // namespace

// Returns kIdentifier for any word not in kWords. Two cheap filters reject most names before any
// hashing: the length bounds of the table, then the length bit for the first byte. For example,
// "x" fails the size test, and "dog" fails the bit test.
Tok keyword_kind(std::string_view w) {
  if (w.size() < 2 || w.size() > 11) return Tok::kIdentifier;
  if (!(kWordLengths[static_cast<unsigned char>(w[0])] & (1u << w.size()))) return Tok::kIdentifier;
  uint32_t h = word_hash(w.data(), w.size());
  // The probe walks the same path insertion took and stops at the first empty slot, which proves
  // the word absent.
  while (!kWordTable.slots[h].text.empty()) {
    const std::string_view text = kWordTable.slots[h].text;
    // Comparing the size and first byte rejects most colliding slots before memcmp is called.
    if (text.size() == w.size() && text[0] == w[0] && std::memcmp(text.data(), w.data(), w.size()) == 0)
      return kWordTable.slots[h].kind;
    h = (h + 1) & (kTableSize - 1);
  }
  return Tok::kIdentifier;
}

// A hashbang line is skipped up to its '\n' or '\r' but not past it, so the line break still sets
// nl_before for the first token. hashbang_end records that position for the '-->' rule in
// skip_trivia_slow.
Lexer::Lexer(std::string_view source, Diagnostics* diags, bool module)
    : src_(source.data()), len_(static_cast<uint32_t>(source.size())), module_(module), diags_(diags) {
  if (len_ >= 2 && src_[0] == '#' && src_[1] == '!') {
    uint32_t p = 2;
    while (p < len_ && src_[p] != '\n' && src_[p] != '\r') ++p;
    hashbang_end = p;
    pos_ = p;
  }
}

// Only the first fatal error is recorded. Every call leaves pos_ at len_ and tok as Eof, so the
// next next() finds the end at once and keeps yielding Eof.
void Lexer::fail(uint32_t start, uint32_t end, std::string_view message) {
  if (!diags_->fatal) {
    diags_->fatal = true;
    diags_->first_fatal = {start, end, message};
  }
  pos_ = len_;
  tok.kind = Tok::kEof;
  tok.start = tok.end = len_;
}

// A non-fatal error: it is recorded and lexing goes on from where it was.
void Lexer::error(uint32_t start, uint32_t end, std::string_view message) {
  diags_->errors.push_back({start, end, message});
}

// `from` is past the opening marker ("//", "<!--" or "-->"), while the recorded comment starts at
// pos_, the marker itself. It stops before '\n', '\r', U+2028 or U+2029 (bytes E2 80 A8/A9) and
// leaves the terminator for skip_trivia_slow, which sets nl_before from it.
void Lexer::line_comment(uint32_t from) {
  uint32_t p = from;
  while (p < len_) {
    unsigned char c = src_[p];
    if (c == '\n' || c == '\r') break;
    if (c == 0xE2 && at(p + 1) == 0x80 && (at(p + 2) == 0xA8 || at(p + 2) == 0xA9)) break;
    ++p;
  }
  comments.push_back({pos_, p, false});
  pos_ = p;
}

// Returns false only when an unterminated block comment has called fail; the caller must then
// return without touching tok.
bool Lexer::skip_trivia() {
  // Most tokens follow the last one at once or after one space: those
  // return here.
  if (pos_ < len_ && !(kClass[static_cast<unsigned char>(src_[pos_])] & kTrivia)) return true;
  // One space before a non-trivia byte is the usual "a = b" case and needs no loop.
  if (pos_ + 1 < len_ && src_[pos_] == ' ' && !(kClass[static_cast<unsigned char>(src_[pos_ + 1])] & kTrivia)) {
    ++pos_;
    return true;
  }
  return skip_trivia_slow();
}

// Loops over blanks, line breaks and comments until a byte that starts a token or the end of the
// text, which counts as success.
bool Lexer::skip_trivia_slow() {
  for (;;) {
    if (pos_ >= len_) return true;
    unsigned char c = src_[pos_];
    switch (c) {
      case ' ':
        // Indentation and blanked component markup are runs of spaces:
        // eight bytes at a time, to the first byte that is no space.
        pos_ = skip_spaces(src_, pos_ + 1, len_);
        continue;
      case '\t':
      case '\v':
      case '\f':
        ++pos_;
        continue;
      case '\n':
      case '\r':
        // next() cleared nl_before, so after skipping it tells whether a line break lies between
        // the previous token and this one, which automatic semicolon insertion needs.
        tok.nl_before = true;
        ++pos_;
        continue;
      case '/':
        if (at(pos_ + 1) == '/') {
          line_comment(pos_ + 2);
          continue;
        }
        if (at(pos_ + 1) == '*') {
          // Jumps from '*' to '*' with memchr. The bytes in between are searched for a line break
          // only while none has been seen yet, since a block comment that holds one counts as a
          // line break.
          uint32_t p = pos_ + 2;
          for (;;) {
            const void* star = p < len_ ? std::memchr(src_ + p, '*', len_ - p) : nullptr;
            uint32_t q = star ? static_cast<uint32_t>(static_cast<const char*>(star) - src_) : len_;
            if (!tok.nl_before) {
              for (uint32_t i = p; i < q; ++i) {
                unsigned char ch = src_[i];
                // (x & 0xFE) == 0xA8 accepts both 0xA8 and 0xA9, that is U+2028 and U+2029 after
                // E2 80.
                if (ch == '\n' || ch == '\r' || (ch == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) & 0xFE) == 0xA8)) {
                  tok.nl_before = true;
                  break;
                }
              }
            }
            if (!star) {
              fail(pos_, len_, "unterminated comment");
              return false;
            }
            if (at(q + 1) == '/') {
              comments.push_back({pos_, q + 2, true});
              pos_ = q + 2;
              break;
            }
            p = q + 1;
          }
          continue;
        }
        return true;
      case '<':
        // HTML-like comments exist only in script code: outside a module, "<!--" anywhere opens a
        // line comment.
        if (!module_ && at(pos_ + 1) == '!' && at(pos_ + 2) == '-' && at(pos_ + 3) == '-') {
          line_comment(pos_ + 4);
          continue;
        }
        return true;
      case '-':
        // Outside a module, "-->" opens a line comment only at the start of a line: after a line
        // break in this trivia run, at the very start of the text, or right after the hashbang
        // line.
        if (!module_ && at(pos_ + 1) == '-' && at(pos_ + 2) == '>' &&
            (tok.nl_before || pos_ == hashbang_end || (pos_ == 0))) {
          line_comment(pos_ + 3);
          continue;
        }
        return true;
      default:
        if (c < 0x80) return true;
        {
          size_t p = pos_;
          // Non-ASCII bytes are decoded: the Unicode line terminators set nl_before, the Unicode
          // blanks are skipped, and anything else starts a token.
          char32_t cp = decode_utf8(std::string_view(src_, len_), &p);
          if (cp == 0x2028 || cp == 0x2029) {
            tok.nl_before = true;
            pos_ = static_cast<uint32_t>(p);
            continue;
          }
          if (is_js_space_cp(cp)) {
            pos_ = static_cast<uint32_t>(p);
            continue;
          }
        }
        return true;
    }
  }
}

void Lexer::next() {
  // The per-token flags are cleared before skipping, so nl_before collects only the breaks that
  // precede this token.
  tok.nl_before = false;
  tok.escaped = false;
  tok.legacy_octal = false;
  tok.invalid_escape = false;
  // After fail, tok already reads Eof at len_.
  if (!skip_trivia()) return;
  tok.start = pos_;
  if (pos_ >= len_) {
    tok.kind = Tok::kEof;
    tok.end = len_;
    return;
  }
  unsigned char c = src_[pos_];
  // An identifier starting in ASCII keeps ascii = true, so its end checks for keywords. An escaped
  // or non-ASCII identifier is always kIdentifier.
  if (kClass[c] & kIdStart) {
    ++pos_;
    scan_identifier_rest(false, true);
    return;
  }
  if (kClass[c] & kDigit) {
    scan_number();
    return;
  }
  switch (c) {
    case '"':
    case '\'':
      scan_string(c);
      return;
    case '`':
      scan_template(pos_ + 1);
      return;
    case '\\': {
      uint32_t p = pos_;
      char32_t cp;
      if (!scan_unicode_escape(&p, &cp) || !id_start_cp(cp)) {
        fail(pos_, pos_ + 1, "invalid escape in identifier");
        return;
      }
      pos_ = p;
      // With ascii false, a word spelled with escapes is never taken for a keyword here;
      // tok.escaped tells the caller it was written so.
      scan_identifier_rest(true, false);
      return;
    }
    // '#' followed by an identifier start, ASCII, escaped or non-ASCII, is a private name. The
    // kind that scan_identifier_rest sets is then overwritten with kPrivateName.
    case '#': {
      uint32_t p = pos_ + 1;
      unsigned char d = at(p);
      bool starts = (kClass[d] & kIdStart) != 0 || d == '\\';
      if (!starts && d >= 0x80) {
        size_t q = p;
        starts = id_start_cp(decode_utf8(std::string_view(src_, len_), &q));
      }
      if (starts) {
        ++pos_;
        if (d == '\\') {
          uint32_t e = pos_;
          char32_t cp;
          if (!scan_unicode_escape(&e, &cp) || !id_start_cp(cp)) {
            fail(pos_, pos_ + 1, "invalid escape in identifier");
            return;
          }
          pos_ = e;
          scan_identifier_rest(true, false);
        } else {
          scan_identifier_rest(false, true);
        }
        tok.kind = Tok::kPrivateName;
        tok.start = p - 1;
        return;
      }
      ++pos_;
      // A '#' not followed by an identifier start is a token of its own.
      tok.kind = Tok::kHash;
      tok.end = pos_;
      return;
    }
    default:
      break;
  }
  if (c >= 0x80) {
    size_t p = pos_;
    char32_t cp = decode_utf8(std::string_view(src_, len_), &p);
    if (id_start_cp(cp)) {
      pos_ = static_cast<uint32_t>(p);
      scan_identifier_rest(false, false);
      return;
    }
    // The error span covers the whole UTF-8 sequence, so it points at one character.
    fail(pos_, static_cast<uint32_t>(p), "invalid character");
    return;
  }
  scan_punctuator(c);
}

bool Lexer::scan_unicode_escape(uint32_t* p, char32_t* cp) {
  // At '\\'.
  if (at(*p) != '\\' || at(*p + 1) != 'u') return false;
  uint32_t q = *p + 2;
  char32_t v = 0;
  if (at(q) == '{') {
    ++q;
    int digits = 0;
    while (hex_value(at(q)) >= 0) {
      v = v * 16 + hex_value(at(q));
      if (v > 0x10FFFF) return false;
      ++q;
      ++digits;
    }
    if (digits == 0 || at(q) != '}') return false;
    ++q;
  } else {
    for (int i = 0; i < 4; ++i, ++q) {
      int h = hex_value(at(q));
      if (h < 0) return false;
      v = v * 16 + h;
    }
  }
  *p = q;
  *cp = v;
  return true;
}

void Lexer::scan_identifier_rest(bool escaped, bool ascii) {
  for (;;) {
    // In a local: a store to pos_ through `this` could alias the text, so
    // the member would be written back on every byte.
    uint32_t at = pos_;
    while (at < len_ && (kClass[static_cast<unsigned char>(src_[at])] & kIdPart)) ++at;
    pos_ = at;
    if (pos_ >= len_) break;
    unsigned char c = src_[pos_];
    if (c == '\\') {
      uint32_t p = pos_;
      char32_t cp;
      if (!scan_unicode_escape(&p, &cp) || !id_part_cp(cp)) {
        fail(pos_, pos_ + 1, "invalid escape in identifier");
        return;
      }
      pos_ = p;
      escaped = true;
      ascii = false;
      continue;
    }
    if (c >= 0x80) {
      size_t p = pos_;
      char32_t cp = decode_utf8(std::string_view(src_, len_), &p);
      if (id_part_cp(cp)) {
        pos_ = static_cast<uint32_t>(p);
        ascii = false;
        continue;
      }
    }
    break;
  }
  tok.end = pos_;
  tok.escaped = escaped;
  tok.kind = ascii ? keyword_kind(std::string_view(src_ + tok.start, pos_ - tok.start)) : Tok::kIdentifier;
}

// Three forms: 0x/0o/0b numbers; a leading zero followed by digits (legacy octal or a decimal like
// 08); and ordinary decimals, including ".5" reached from scan_punctuator. The digits lambda reads
// a run of digits of the given class from p.
void Lexer::scan_number() {
  uint32_t p = pos_;
  auto digits = [&](uint8_t cls, bool is_binary, bool is_octal) -> bool {
    // Digits with '_' separators between two digits; false on a bad separator.
    uint32_t begin = p;
    for (;;) {
      unsigned char c = at(p);
      bool ok = (kClass[c] & cls) != 0 && (!is_binary || c == '0' || c == '1') && (!is_octal || (c >= '0' && c <= '7'));
      if (ok) {
        ++p;
        continue;
      }
      if (c == '_') {
        // A '_' must follow a digit of this run and precede one, so "1__0", "1_" and "0x_1" fail.
        if (p == begin || at(p - 1) == '_') return false;
        unsigned char n = at(p + 1);
        bool next_ok = (kClass[n] & cls) != 0 && (!is_binary || n == '0' || n == '1') && (!is_octal || (n >= '0' && n <= '7'));
        if (!next_ok) return false;
        ++p;
        continue;
      }
      // False when no digit was read, as in "0x" with nothing after.
      return p > begin;
    }
  };
  tok.kind = Tok::kNumber;
  unsigned char c0 = at(p);
  // "| 0x20" lowercases ASCII letters, so 0X, 0O and 0B are taken too.
  unsigned char c1 = at(p + 1) | 0x20;
  if (c0 == '0' && (c1 == 'x' || c1 == 'o' || c1 == 'b')) {
    p += 2;
    bool ok = c1 == 'x' ? digits(kHex, false, false) : digits(kDigit, c1 == 'b', c1 == 'o');
    if (!ok) {
      fail(tok.start, p, "invalid number");
      return;
    }
    if (at(p) == 'n') {
      ++p;
      tok.kind = Tok::kBigInt;
    }
  } else if (c0 == '0' && (kClass[at(p + 1)] & kDigit)) {
    // Legacy octal (010) or a decimal with a leading zero (08, 09.5).
    ++p;
    // The number is octal only while every digit is 0-7. An 8 or 9 makes it a decimal that may
    // still take a fraction and exponent: "09.5" scans whole, while "017.5" ends before the '.',
    // which then lexes as ".5".
    bool octal = true;
    while (kClass[at(p)] & kDigit) {
      if (at(p) >= '8') octal = false;
      ++p;
    }
    // Both forms are flagged; the caller decides what to do with them.
    tok.legacy_octal = true;
    if (!octal) {
      if (at(p) == '.') {
        ++p;
        while (kClass[at(p)] & kDigit) ++p;
      }
      // The exponent is taken only if a digit follows its optional sign. Otherwise the 'e' is left
      // behind, and the identifier check below refuses it.
      if ((at(p) | 0x20) == 'e') {
        uint32_t e = p + 1;
        if (at(e) == '+' || at(e) == '-') ++e;
        if (kClass[at(e)] & kDigit) {
          p = e;
          while (kClass[at(p)] & kDigit) ++p;
        }
      }
    }
  } else {
    // A separator right after a leading zero, as in "0_1", is refused.
    if (c0 == '0' && at(p + 1) == '_') {
      fail(tok.start, p + 2, "invalid number");
      return;
    }
    // A number reached through '.' has no integer part. Otherwise at least one digit must be read.
    if (c0 != '.' && !digits(kDigit, false, false)) {
      fail(tok.start, p + 1, "invalid number");
      return;
    }
    bool integer = true;
    if (at(p) == '.') {
      integer = false;
      ++p;
      if (kClass[at(p)] & kDigit) {
        if (!digits(kDigit, false, false)) {
          fail(tok.start, p, "invalid number");
          return;
        }
      } else if (at(p) == '_') {
        fail(tok.start, p, "invalid number");
        return;
      }
    }
    if ((at(p) | 0x20) == 'e') {
      integer = false;
      ++p;
      if (at(p) == '+' || at(p) == '-') ++p;
      if (!digits(kDigit, false, false)) {
        fail(tok.start, p, "invalid number");
        return;
      }
    }
    // The BigInt suffix is taken only on integers. "1.5n" ends before the 'n', and the check below
    // then refuses it.
    if (integer && at(p) == 'n') {
      ++p;
      tok.kind = Tok::kBigInt;
    }
  }
  unsigned char after = at(p);
  // A number may not run straight into an identifier start, a digit or a backslash: "1a" and "3in"
  // fail, and so does "0b12", whose binary run stops before the '2'.
  bool bad = (kClass[after] & (kIdStart | kDigit)) || after == '\\';
  if (!bad && after >= 0x80) {
    size_t q = p;
    bad = id_start_cp(decode_utf8(std::string_view(src_, len_), &q));
  }
  if (bad) {
    fail(tok.start, p + 1, "identifier directly after number");
    return;
  }
  pos_ = p;
  tok.end = p;
}

// Scans a quoted string from the quote at pos_ to its closing quote, checking escapes only as far
// as needed to find the end and flag what needs cooking.
void Lexer::scan_string(unsigned char quote) {
  uint32_t p = pos_ + 1;
  for (;;) {
    if (p >= len_) {
      fail(tok.start, len_, "unterminated string");
      return;
    }
    unsigned char c = src_[p];
    if (c == quote) {
      ++p;
      break;
    }
    // A raw '\n' or '\r' ends the string with an error, while raw U+2028 and U+2029 are allowed
    // inside it.
    if (c == '\n' || c == '\r') {
      fail(tok.start, p, "unterminated string");
      return;
    }
    if (c != '\\') {
      ++p;
      continue;
    }
    // tok.escaped tells the caller that the raw text differs from the value, so it must be cooked.
    tok.escaped = true;
    unsigned char e = at(p + 1);
    if (e == 'x') {
      if (hex_value(at(p + 2)) < 0 || hex_value(at(p + 3)) < 0) {
        fail(p, p + 2, "invalid escape");
        return;
      }
      p += 4;
    } else if (e == 'u') {
      uint32_t q = p;
      char32_t cp;
      if (!scan_unicode_escape(&q, &cp)) {
        fail(p, p + 2, "invalid escape");
        return;
      }
      p = q;
    } else if (e >= '0' && e <= '9') {
      // "\0" alone is a NUL escape. "\0" followed by a digit, and "\1" through "\9", are marked
      // legacy_octal.
      if (e != '0' || (kClass[at(p + 2)] & kDigit)) tok.legacy_octal = true;
      p += 2;
    } else if (e == '\r' && at(p + 2) == '\n') {
      p += 3;
    } else if (p + 1 >= len_) {
      fail(tok.start, len_, "unterminated string");
      return;
    } else {
      // Any other character (a line terminator makes a continuation);
      // skip a whole UTF-8 sequence.
      p += 2;
      while (p < len_ && (static_cast<unsigned char>(src_[p]) & 0xC0) == 0x80) ++p;
    }
  }
  pos_ = p;
  tok.kind = Tok::kString;
  tok.end = p;
}

// head is true when the token starts at '`', and false when it starts at the '}' that closes a
// substitution. Bad escapes do not fail: they set invalid_escape, leaving the caller to decide
// where a template with no cooked value is allowed.
void Lexer::scan_template(uint32_t from) {
  // `from` is just after '`' or '}'; tok.start is at that delimiter.
  bool head = src_[tok.start] == '`';
  uint32_t p = from;
  for (;;) {
    if (p >= len_) {
      fail(tok.start, len_, "unterminated template");
      return;
    }
    unsigned char c = src_[p];
    if (c == '`') {
      tok.kind = head ? Tok::kNoSubstTemplate : Tok::kTemplateTail;
      ++p;
      break;
    }
    if (c == '$' && at(p + 1) == '{') {
      tok.kind = head ? Tok::kTemplateHead : Tok::kTemplateMiddle;
      p += 2;
      break;
    }
    if (c == '\r') tok.escaped = true;  // cooked text normalises line ends
    if (c != '\\') {
      ++p;
      continue;
    }
    tok.escaped = true;
    unsigned char e = at(p + 1);
    if (e == 'x') {
      if (hex_value(at(p + 2)) < 0 || hex_value(at(p + 3)) < 0) tok.invalid_escape = true;
      // Only the backslash and 'x' are skipped; any hex digits are then read as plain text on
      // later rounds.
      p += 2;
    } else if (e == 'u') {
      uint32_t q = p;
      char32_t cp;
      if (!scan_unicode_escape(&q, &cp)) {
        tok.invalid_escape = true;
        p += 2;
      } else {
        p = q;
      }
    } else if (e >= '1' && e <= '9') {
      tok.invalid_escape = true;
      p += 2;
    } else if (e == '0' && (kClass[at(p + 2)] & kDigit)) {
      tok.invalid_escape = true;
      p += 2;
    } else {
      p += 2;
    }
  }
  pos_ = p;
  tok.end = p;
}

// Used when the caller holds a '}' token that closes a substitution: lexing restarts just after
// it, as the middle or tail of the template.
void Lexer::rescan_template_continuation() {
  tok.escaped = false;
  tok.invalid_escape = false;
  pos_ = tok.start + 1;
  scan_template(pos_);
}

// Used when the caller holds a '/' or '/=' token where an expression may start: the body is read
// again from after the first '/' to the closing one. Inside [...] a '/' does not end the body, and
// a backslash escapes the next byte. A line terminator before the end is fatal.
void Lexer::rescan_regex() {
  uint32_t p = tok.start + 1;
  bool in_class = false;
  for (;;) {
    if (p >= len_) {
      fail(tok.start, len_, "unterminated regular expression");
      return;
    }
    unsigned char c = src_[p];
    if (c == '\n' || c == '\r' || (c == 0xE2 && at(p + 1) == 0x80 && (at(p + 2) & 0xFE) == 0xA8)) {
      fail(tok.start, p, "unterminated regular expression");
      return;
    }
    ++p;
    if (c == '\\') {
      unsigned char n = at(p);
      if (n == '\n' || n == '\r' || p >= len_) {
        fail(tok.start, p, "unterminated regular expression");
        return;
      }
      ++p;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      break;
    }
  }
  uint32_t flags = p;
  while (p < len_ && (kClass[static_cast<unsigned char>(src_[p])] & kIdPart)) ++p;
  for (uint32_t i = flags; i < p; ++i) {
    // Each flag must be one of "dgimsuvy" and appear once; memchr looks for it among the earlier
    // flags. A bad flag, such as the second g of "/a/gg", is a non-fatal error.
    if (!std::strchr("dgimsuvy", src_[i]) || std::memchr(src_ + flags, src_[i], i - flags)) {
      error(tok.start, p, "invalid regular expression flags");
      break;
    }
  }
  // An escape or a non-ASCII identifier character among the flags is fatal.
  if (p < len_ && (src_[p] == '\\' || static_cast<unsigned char>(src_[p]) >= 0x80)) {
    size_t q = p;
    if (src_[p] == '\\' || id_part_cp(decode_utf8(std::string_view(src_, len_), &q))) {
      fail(tok.start, p + 1, "invalid regular expression flags");
      return;
    }
  }
  pos_ = p;
  tok.kind = Tok::kRegExp;
  tok.end = p;
}

// Cuts the current token, such as ">>" or ">=", back to its first '>', for example when it closes
// two type argument lists. The next next() starts at its second byte.
void Lexer::split_gt() {
  pos_ = tok.start + 1;
  tok.kind = Tok::kGt;
  tok.end = pos_;
}

// Like split_gt, for a token that starts with '<'.
void Lexer::split_lt() {
  pos_ = tok.start + 1;
  tok.kind = Tok::kLt;
  tok.end = pos_;
}

// Trivia is not skipped, because blanks and line breaks belong to JSX text. The text runs to the
// next '<' or '{'; a raw '>' or '}' in it is fatal.
void Lexer::next_jsx_child() {
  tok.nl_before = false;
  tok.escaped = false;
  tok.start = pos_;
  if (pos_ >= len_) {
    tok.kind = Tok::kEof;
    tok.end = len_;
    return;
  }
  unsigned char c = src_[pos_];
  if (c == '<' || c == '{') {
    tok.kind = c == '<' ? Tok::kLt : Tok::kLBrace;
    tok.end = ++pos_;
    return;
  }
  uint32_t p = pos_;
  while (p < len_) {
    unsigned char d = src_[p];
    if (d == '<' || d == '{') break;
    if (d == '>' || d == '}') {
      fail(p, p + 1, "unexpected character in JSX text");
      return;
    }
    ++p;
  }
  pos_ = p;
  tok.kind = Tok::kJsxText;
  tok.end = p;
}

// Attribute strings have no escapes: they run to the next quote of the same kind, line breaks
// included.
void Lexer::next_jsx_tag() {
  tok.nl_before = false;
  tok.escaped = false;
  if (!skip_trivia()) return;
  tok.start = pos_;
  if (pos_ >= len_) {
    tok.kind = Tok::kEof;
    tok.end = len_;
    return;
  }
  unsigned char c = src_[pos_];
  if (c == '"' || c == '\'') {
    const void* q = std::memchr(src_ + pos_ + 1, c, len_ - pos_ - 1);
    if (!q) {
      fail(pos_, len_, "unterminated string");
      return;
    }
    pos_ = static_cast<uint32_t>(static_cast<const char*>(q) - src_) + 1;
    tok.kind = Tok::kString;
    tok.end = pos_;
    return;
  }
  bool word = (kClass[c] & kIdStart) != 0;
  if (!word && c >= 0x80) {
    size_t q = pos_;
    word = id_start_cp(decode_utf8(std::string_view(src_, len_), &q));
  }
  if (word) {
    // JSX names may hold '-'.
    uint32_t p = pos_;
    for (;;) {
      while (p < len_ && ((kClass[static_cast<unsigned char>(src_[p])] & kIdPart) || src_[p] == '-')) ++p;
      if (p < len_ && static_cast<unsigned char>(src_[p]) >= 0x80) {
        size_t q = p;
        if (id_part_cp(decode_utf8(std::string_view(src_, len_), &q))) {
          p = static_cast<uint32_t>(q);
          continue;
        }
      }
      break;
    }
    pos_ = p;
    tok.end = p;
    // A name with '-' never matches a keyword, since no keyword holds one.
    tok.kind = keyword_kind(std::string_view(src_ + tok.start, p - tok.start));
    return;
  }
  switch (c) {
    case '<': tok.kind = Tok::kLt; break;
    case '>': tok.kind = Tok::kGt; break;
    case '/': tok.kind = Tok::kSlash; break;
    case '{': tok.kind = Tok::kLBrace; break;
    case '}': tok.kind = Tok::kRBrace; break;
    case '=': tok.kind = Tok::kEq; break;
    case '.': tok.kind = Tok::kDot; break;
    case ':': tok.kind = Tok::kColon; break;
    // Any other byte in a tag, such as '(', is fatal.
    default:
      fail(pos_, pos_ + 1, "unexpected character in JSX tag");
      return;
  }
  tok.end = ++pos_;
}

// Takes the longest punctuator: it looks up to two bytes ahead, and three for ">>>=".
void Lexer::scan_punctuator(unsigned char c) {
  uint32_t p = pos_;
  unsigned char c1 = at(p + 1);
  unsigned char c2 = at(p + 2);
  Tok k;
  int n = 1;
  switch (c) {
    case '{': k = Tok::kLBrace; break;
    case '}': k = Tok::kRBrace; break;
    case '(': k = Tok::kLParen; break;
    case ')': k = Tok::kRParen; break;
    case '[': k = Tok::kLBracket; break;
    case ']': k = Tok::kRBracket; break;
    case ';': k = Tok::kSemicolon; break;
    case ',': k = Tok::kComma; break;
    case ':': k = Tok::kColon; break;
    case '~': k = Tok::kTilde; break;
    case '@': k = Tok::kAt; break;
    case '.':
      // A '.' before a digit starts a number such as ".5"; scan_number sees c0 == '.' and reads
      // the fraction.
      if (kClass[c1] & kDigit) {
        scan_number();
        return;
      }
      if (c1 == '.' && c2 == '.') k = Tok::kEllipsis, n = 3;
      else k = Tok::kDot;
      break;
    case '?':
      if (c1 == '?') {
        if (c2 == '=') k = Tok::kQuestionQuestionEq, n = 3;
        else k = Tok::kQuestionQuestion, n = 2;
      } else if (c1 == '.' && !(kClass[c2] & kDigit)) {
        k = Tok::kQuestionDot, n = 2;
      } else {
        k = Tok::kQuestion;
      }
      break;
    case '=':
      if (c1 == '=') {
        if (c2 == '=') k = Tok::kEqEqEq, n = 3;
        else k = Tok::kEqEq, n = 2;
      } else if (c1 == '>') {
        k = Tok::kArrow, n = 2;
      } else {
        k = Tok::kEq;
      }
      break;
    case '!':
      if (c1 == '=') {
        if (c2 == '=') k = Tok::kNotEqEq, n = 3;
        else k = Tok::kNotEq, n = 2;
      } else {
        k = Tok::kBang;
      }
      break;
    case '+':
      if (c1 == '+') k = Tok::kPlusPlus, n = 2;
      else if (c1 == '=') k = Tok::kPlusEq, n = 2;
      else k = Tok::kPlus;
      break;
    case '-':
      if (c1 == '-') k = Tok::kMinusMinus, n = 2;
      else if (c1 == '=') k = Tok::kMinusEq, n = 2;
      else k = Tok::kMinus;
      break;
    case '*':
      if (c1 == '*') {
        if (c2 == '=') k = Tok::kStarStarEq, n = 3;
        else k = Tok::kStarStar, n = 2;
      } else if (c1 == '=') {
        k = Tok::kStarEq, n = 2;
      } else {
        k = Tok::kStar;
      }
      break;
    // A '/' is always division here; rescan_regex turns it into a regular expression where the
    // grammar expects one.
    case '/':
      if (c1 == '=') k = Tok::kSlashEq, n = 2;
      else k = Tok::kSlash;
      break;
    case '%':
      if (c1 == '=') k = Tok::kPercentEq, n = 2;
      else k = Tok::kPercent;
      break;
    case '<':
      if (c1 == '<') {
        if (c2 == '=') k = Tok::kShlEq, n = 3;
        else k = Tok::kShl, n = 2;
      } else if (c1 == '=') {
        k = Tok::kLtEq, n = 2;
      } else {
        k = Tok::kLt;
      }
      break;
    case '>':
      if (c1 == '>') {
        if (c2 == '>') {
          if (at(p + 3) == '=') k = Tok::kUShrEq, n = 4;
          else k = Tok::kUShr, n = 3;
        } else if (c2 == '=') {
          k = Tok::kShrEq, n = 3;
        } else {
          k = Tok::kShr, n = 2;
        }
      } else if (c1 == '=') {
        k = Tok::kGtEq, n = 2;
      } else {
        k = Tok::kGt;
      }
      break;
    case '&':
      if (c1 == '&') {
        if (c2 == '=') k = Tok::kAmpAmpEq, n = 3;
        else k = Tok::kAmpAmp, n = 2;
      } else if (c1 == '=') {
        k = Tok::kAmpEq, n = 2;
      } else {
        k = Tok::kAmp;
      }
      break;
    case '|':
      if (c1 == '|') {
        if (c2 == '=') k = Tok::kPipePipeEq, n = 3;
        else k = Tok::kPipePipe, n = 2;
      } else if (c1 == '=') {
        k = Tok::kPipeEq, n = 2;
      } else {
        k = Tok::kPipe;
      }
      break;
    case '^':
      if (c1 == '=') k = Tok::kCaretEq, n = 2;
      else k = Tok::kCaret;
      break;
    // Any other ASCII byte, such as a control character, cannot start a token.
    default:
      fail(p, p + 1, "invalid character");
      return;
  }
  pos_ = p + n;
  tok.kind = k;
  tok.end = pos_;
}

// ---- cooking ----

namespace {

// Appends the cooked value of text[p..end) with escapes to `out`. Returns
// false on an escape that has no cooked value (templates only).
// Appends to a buffer of at least end - p bytes: cooking never lengthens text
// (every escape is longer than its UTF-8 value).
struct Out {
  char* p;
  void push_back(char c) { *p++ = c; }
};

// Encodes through a temporary std::string, because append_utf8 writes to a string.
void append_cp(Out* out, char32_t cp) {
  std::string tmp;
  append_utf8(&tmp, cp);
  for (char c : tmp) out->push_back(c);
}

bool cook(std::string_view text, uint32_t p, uint32_t end, bool tmpl, Out* out) {
  while (p < end) {
    unsigned char c = text[p];
    if (c == '\r') {
      // Template line ends cook to "\n".
      out->push_back('\n');
      p += (p + 1 < end && text[p + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c != '\\') {
      out->push_back(static_cast<char>(c));
      ++p;
      continue;
    }
    ++p;
    // A backslash as the last byte of the range has no value.
    if (p >= end) return false;
    unsigned char e = text[p++];
    switch (e) {
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case 'r': out->push_back('\r'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'v': out->push_back('\v'); break;
      // A line continuation cooks to nothing; CRLF after the backslash counts as one break.
      case '\r':
        if (p < end && text[p] == '\n') ++p;
        break;
      case '\n':
        break;
      case 'x': {
        if (p + 2 > end) return false;
        int h1 = hex_value(text[p]), h2 = hex_value(text[p + 1]);
        if (h1 < 0 || h2 < 0) return false;
        // The value is written as UTF-8: "\x41" becomes one byte, and "\xE9" two.
        append_cp(out, static_cast<char32_t>(h1 * 16 + h2));
        p += 2;
        break;
      }
      case 'u': {
        char32_t v = 0;
        if (p < end && text[p] == '{') {
          ++p;
          int digits = 0;
          while (p < end && hex_value(text[p]) >= 0) {
            v = v * 16 + hex_value(text[p++]);
            if (v > 0x10FFFF) return false;
            ++digits;
          }
          if (!digits || p >= end || text[p] != '}') return false;
          ++p;
        } else {
          for (int i = 0; i < 4; ++i) {
            if (p >= end || hex_value(text[p]) < 0) return false;
            v = v * 16 + hex_value(text[p++]);
          }
        }
        // A surrogate pair written as two escapes makes one code point.
        if (v >= 0xD800 && v <= 0xDBFF && p + 6 <= end && text[p] == '\\' && text[p + 1] == 'u') {
          char32_t lo = 0;
          bool ok = true;
          for (int i = 0; i < 4; ++i) {
            int h = hex_value(text[p + 2 + i]);
            if (h < 0) ok = false;
            lo = lo * 16 + (h < 0 ? 0 : h);
          }
          if (ok && lo >= 0xDC00 && lo <= 0xDFFF) {
            v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
            p += 6;
          }
        }
        append_cp(out, v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          // In a template only "\0" not followed by a decimal digit cooks, to NUL.
          if (tmpl && !(e == '0' && !(p < end && text[p] >= '0' && text[p] <= '9'))) return false;
          int v = e - '0';
          // Legacy octal: up to three digits, value below 256.
          if (p < end && text[p] >= '0' && text[p] <= '7') {
            v = v * 8 + (text[p++] - '0');
            // A third digit is taken only when the first is 0-3, which keeps the value under 256:
            // "\377" is 255, while "\477" is "\47" (39) followed by '7'.
            if (e <= '3' && p < end && text[p] >= '0' && text[p] <= '7') v = v * 8 + (text[p++] - '0');
          }
          append_cp(out, static_cast<char32_t>(v));
        } else if ((e == '8' || e == '9') && tmpl) {
          return false;
        } else if (e == 0xE2 && p + 1 < end && static_cast<unsigned char>(text[p]) == 0x80 &&
                   (static_cast<unsigned char>(text[p + 1]) & 0xFE) == 0xA8) {
          p += 2;  // line continuation with U+2028/2029
        } else {
          // Any other escaped byte stands for itself, so "\q" is 'q'. For a multibyte character
          // only its lead byte is taken here, and the rest follow as plain bytes.
          out->push_back(static_cast<char>(e));
        }
        break;
    }
  }
  return true;
}

}  // namespace

// Allocates end - start bytes, the most cooking can produce, and returns a view over just the
// bytes written.
std::string_view Lexer::cook_string(uint32_t start, uint32_t end, TextArena& arena) {
  char* buf = arena.alloc(end - start);
  Out out{buf};
  cook(std::string_view(src_, len_), start, end, false, &out);
  return {buf, static_cast<size_t>(out.p - buf)};
}

// Returns a default view, with no data pointer, when an escape has no cooked value; the arena
// space stays allocated.
std::string_view Lexer::cook_template(uint32_t start, uint32_t end, TextArena& arena) {
  char* buf = arena.alloc(end - start);
  Out out{buf};
  if (!cook(std::string_view(src_, len_), start, end, true, &out)) return {};
  return {buf, static_cast<size_t>(out.p - buf)};
}

std::string_view Lexer::cook_identifier(uint32_t start, uint32_t end, TextArena& arena) {
  return cook_string(start, end, arena);
}

// Text with no '&' is returned as a view of the source, with no copy. Otherwise each '&' with a
// ';' at most 10 bytes on is decoded: the six named entities, &#NN; and &#xNN;. An unknown name, a
// bad digit, or a zero or out-of-range value leaves the '&' as written, and scanning resumes after
// it. For example, "a&lt;b" becomes "a<b", while "&#x;" and "&#X41;" stay as written.
std::string_view Lexer::cook_jsx(uint32_t start, uint32_t end, TextArena& arena) {
  std::string_view text(src_ + start, end - start);
  if (text.find('&') == std::string_view::npos) return text;
  static constexpr std::pair<std::string_view, char32_t> kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0},
  };
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    size_t semi = text.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 10) {
      out.push_back(text[i++]);
      continue;
    }
    std::string_view ent = text.substr(i + 1, semi - i - 1);
    char32_t cp = 0;
    if (ent.size() > 1 && ent[0] == '#') {
      bool hex = ent[1] == 'x';
      for (size_t k = hex ? 2 : 1; k < ent.size(); ++k) {
        int d = hex ? hex_value(ent[k]) : (ent[k] >= '0' && ent[k] <= '9' ? ent[k] - '0' : -1);
        // The limit is checked before each added digit, so cp passes 0x10FFFF by at most one
        // digit's growth; the test below then refuses it.
        if (d < 0 || cp > 0x10FFFF) {
          cp = 0;
          break;
        }
        cp = cp * (hex ? 16 : 10) + d;
      }
    } else {
      for (const auto& [name, value] : kEntities)
        if (name == ent) cp = value;
    }
    if (cp == 0 || cp > 0x10FFFF) {
      out.push_back(text[i++]);
      continue;
    }
    append_utf8(&out, cp);
    i = semi + 1;
  }
  return arena.copy(out);
}

// Punctuators come from this switch, and words from a linear search of kWords. Kinds with no fixed
// text, such as identifiers, numbers and strings, get an empty view.
std::string_view tok_text(Tok t) {
  switch (t) {
    case Tok::kLBrace: return "{";
    case Tok::kRBrace: return "}";
    case Tok::kLParen: return "(";
    case Tok::kRParen: return ")";
    case Tok::kLBracket: return "[";
    case Tok::kRBracket: return "]";
    case Tok::kDot: return ".";
    case Tok::kEllipsis: return "...";
    case Tok::kSemicolon: return ";";
    case Tok::kComma: return ",";
    case Tok::kQuestion: return "?";
    case Tok::kQuestionDot: return "?.";
    case Tok::kColon: return ":";
    case Tok::kArrow: return "=>";
    case Tok::kAt: return "@";
    case Tok::kHash: return "#";
    case Tok::kLt: return "<";
    case Tok::kGt: return ">";
    case Tok::kLtEq: return "<=";
    case Tok::kGtEq: return ">=";
    case Tok::kEqEq: return "==";
    case Tok::kNotEq: return "!=";
    case Tok::kEqEqEq: return "===";
    case Tok::kNotEqEq: return "!==";
    case Tok::kPlus: return "+";
    case Tok::kMinus: return "-";
    case Tok::kStar: return "*";
    case Tok::kSlash: return "/";
    case Tok::kPercent: return "%";
    case Tok::kStarStar: return "**";
    case Tok::kPlusPlus: return "++";
    case Tok::kMinusMinus: return "--";
    case Tok::kShl: return "<<";
    case Tok::kShr: return ">>";
    case Tok::kUShr: return ">>>";
    case Tok::kAmp: return "&";
    case Tok::kPipe: return "|";
    case Tok::kCaret: return "^";
    case Tok::kBang: return "!";
    case Tok::kTilde: return "~";
    case Tok::kAmpAmp: return "&&";
    case Tok::kPipePipe: return "||";
    case Tok::kQuestionQuestion: return "??";
    case Tok::kEq: return "=";
    case Tok::kPlusEq: return "+=";
    case Tok::kMinusEq: return "-=";
    case Tok::kStarEq: return "*=";
    case Tok::kSlashEq: return "/=";
    case Tok::kPercentEq: return "%=";
    case Tok::kStarStarEq: return "**=";
    case Tok::kShlEq: return "<<=";
    case Tok::kShrEq: return ">>=";
    case Tok::kUShrEq: return ">>>=";
    case Tok::kAmpEq: return "&=";
    case Tok::kPipeEq: return "|=";
    case Tok::kCaretEq: return "^=";
    case Tok::kAmpAmpEq: return "&&=";
    case Tok::kPipePipeEq: return "||=";
    case Tok::kQuestionQuestionEq: return "?\?=";
    default:
      break;
  }
  for (const Word& w : kWords)
    if (w.kind == t) return w.text;
  return {};
}

}  // namespace vrn::js
