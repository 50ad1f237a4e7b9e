#include "lang/sfc/scan_template.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "finder/position_cursor.h"
#include "lang/sfc/markup.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

using markup::is_ascii_letter;
using markup::is_space;

// Template literals nest through their ${...} parts; past this depth the
// inner parts are stepped over unscanned.
constexpr int kMaxTemplateDepth = 32;

// A word of a small table of lower-case words, looked up among the few
// words that share its length and first letter.
template <size_t N>
class WordTable {
 public:
  constexpr explicit WordTable(const std::string_view (&words)[N]) {
    std::copy(std::begin(words), std::end(words), words_.begin());
    std::sort(words_.begin(), words_.end(), [](std::string_view a, std::string_view b) { return key(a) < key(b); });
    for (std::string_view w : words_) ++first_[key(w) + 1];
    for (size_t k = 0; k < kKeys; ++k) first_[k + 1] += first_[k];
  }
  bool contains(std::string_view word) const {
    if (word.empty()) return false;
    const size_t k = key(word);
    for (size_t i = first_[k]; i < first_[k + 1]; ++i)
      if (same(words_[i], word)) return true;
    return false;
  }

 private:
  static_assert(N < 256);
  static constexpr size_t kKeys = 16 * 32;
  static constexpr size_t key(std::string_view w) { return std::min<size_t>(w.size(), 15) * 32 + (w[0] & 31); }
  // The words are short: comparing in place beats a call to memcmp.
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  std::array<std::string_view, N> words_{};    // in key order
  std::array<uint8_t, kKeys + 1> first_{};     // words_[first_[k], first_[k + 1]) have key k
};

constexpr WordTable kKeywords(TEMPLATE_KEYWORDS);
constexpr WordTable kBlockWords(TEMPLATE_BLOCK_WORDS);
constexpr WordTable kPlainAttributes(PLAIN_HTML_ATTRIBUTES);
constexpr WordTable kRunes(SVELTE_RUNES);

// What the walk asks of a byte, answered by one table look-up rather than a
// chain of comparisons.
enum ByteClass : uint8_t {
  kWordStart = 1,      // ASCII letter, '$', '_', any byte of a non-ASCII character
  kWordByte = 2,       // a word start or an ASCII digit
  kTagNameByte = 4,    // a word byte, '-' or '.'
  kAttributeEnd = 8,   // white space, '/', '=' or '>'
  kNameStart = 16,     // ASCII letter, '_' or '$'
  kNameByte = 32,      // a name start, an ASCII digit or '-'
};

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    uint8_t k = 0;
    if (is_ascii_letter(c) || c == '$' || c == '_' || b >= 0x80) k |= kWordStart | kWordByte | kTagNameByte;
    if (c >= '0' && c <= '9') k |= kWordByte | kTagNameByte;
    if (c == '-' || c == '.') k |= kTagNameByte;
    if (is_space(c) || c == '/' || c == '=' || c == '>') k |= kAttributeEnd;
    if (is_ascii_letter(c) || c == '_' || c == '$') k |= kNameStart | kNameByte;
    if ((c >= '0' && c <= '9') || c == '-') k |= kNameByte;
    classes[b] = k;
  }
  return classes;
}();

bool is(char c, ByteClass k) { return (kByteClasses[static_cast<unsigned char>(c)] & k) != 0; }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A keyword that an expression never reads as a name: a block word read as
// syntax is skipped where it stands, before this is asked.
bool is_expression_keyword(std::string_view word) { return kKeywords.contains(word) && !kBlockWords.contains(word); }

bool is_valid_name(std::string_view word) {
  for (char c : word)
    if (!is_ascii(c)) return is_valid_utf8(word);
  return true;
}

// The text before its first '|' or '.' (event modifiers, «.trim»), when
// that is a name.
std::optional<std::string_view> name_before_modifiers(std::string_view text) {
  size_t cut = 0;
  while (cut < text.size() && text[cut] != '|' && text[cut] != '.') ++cut;
  std::string_view w = text.substr(0, cut);
  if (w.empty()) return std::nullopt;
  for (size_t pos = 0; pos < w.size();) {
    const bool first = pos == 0;
    char c = w[pos];
    if (is_ascii(c)) {
      if (!is(c, first ? kNameStart : kNameByte)) return std::nullopt;
      ++pos;
      continue;
    }
    char32_t cp = decode_utf8(w, &pos);
    if (cp == 0xFFFD || !(is_alphabetic(cp) || (!first && is_numeric(cp)))) return std::nullopt;
  }
  return w;
}

// «my-button» is also written «MyButton».
std::string pascal_case(std::string_view piece) {
  std::string out;
  for (size_t at = 0; at <= piece.size();) {
    size_t dash = std::min(piece.find('-', at), piece.size());
    if (dash > at) {
      // The part's first character, which may take several bytes («ü»).
      size_t next = at;
      append_uppercase(&out, decode_utf8(piece, &next));
      out.append(piece.substr(next, dash - next));
    }
    at = dash + 1;
  }
  return out;
}

// The variable that a bound attribute written without a value stands for.
std::optional<std::string_view> shorthand_use(std::string_view name) {
  size_t colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view prefix = name.substr(0, colon);
  if (prefix != "" && prefix != "bind" && prefix != "class" && prefix != "style" && prefix != "v-bind")
    return std::nullopt;
  // The value it stands for is an expression: «:key» reads `key`.
  std::optional<std::string_view> variable = name_before_modifiers(name.substr(colon + 1));
  if (!variable || is_expression_keyword(*variable)) return std::nullopt;
  return variable;
}

// The words that a block header reads as syntax, the first of them at the
// header's own level only: «as» of «{#each xs as x}», «then» of «{#await p
// then v}», «in» or «of» of «v-for="x of xs"». Empty words: no header.
struct HeaderWords {
  std::string_view first;
  std::string_view second;
};

// Svelte's block and tag openers: «{#each», «{:else», «{@html», «{/if».
bool is_block_sigil(char c) { return c == '#' || c == ':' || c == '@' || c == '/'; }

class Walker {
 public:
  Walker(std::string_view text, const LineIndex& lines, const TemplateScan& out)
      : text_(text), cursor_(lines), out_(out) {}

  void region(uint32_t start, uint32_t end);
  void expression(uint32_t start, uint32_t end, int depth, HeaderWords header = {});

 private:
  uint32_t tag(uint32_t at, uint32_t end);
  void attribute_value(uint32_t name_start, uint32_t name_end, bool may_be_shorthand, uint32_t* at, uint32_t end);
  void braces_in(uint32_t start, uint32_t end);
  uint32_t brace_expression(uint32_t open, uint32_t end);
  void braced(uint32_t start, uint32_t end);
  void word(uint32_t start, uint32_t word_end, uint32_t expr_start, uint32_t expr_end, bool ascii);
  void import_specifier(uint32_t word_start, uint32_t word_end, uint32_t end);

  // Whether white space, and some text before it, stand between `start`
  // and `at`: a header word follows the expression it closes.
  bool follows_space_after_text(uint32_t start, uint32_t at) const {
    uint32_t b = at;
    while (b > start && is_space(text_[b - 1])) --b;
    return b > start && b < at;
  }

  void use(std::string_view name, UseKind kind, uint32_t offset) {
    if (!out_.uses) return;
    NameUse& u = out_.uses->emplace_back();
    u.name = name;
    u.position = cursor_.position(offset);
    u.kind = kind;
  }

  std::string_view text_;
  PositionCursor cursor_;
  const TemplateScan& out_;
};

void Walker::region(uint32_t start, uint32_t end) {
  end = std::min<uint32_t>(end, static_cast<uint32_t>(text_.size()));
  if (start >= end || is_continuation(text_[start]) || (end < text_.size() && is_continuation(text_[end]))) return;
  uint32_t i = start;
  while (true) {
    while (i < end && text_[i] != '<' && text_[i] != '{') ++i;
    if (i >= end) break;
    if (text_[i] == '{') {
      i = brace_expression(i, end);
    } else if (text_.substr(i, 4) == "<!--" && i + 4 <= end) {
      size_t close = text_.substr(0, end).find("-->", i + 4);
      if (close == std::string_view::npos) return;
      i = static_cast<uint32_t>(close + 3);
    } else if (i + 1 < end && is_ascii_letter(text_[i + 1])) {
      i = tag(i, end);
    } else {
      std::optional<uint32_t> gt = markup::tag_end(text_, i + 1, end);
      if (!gt) return;
      i = *gt + 1;
    }
  }
}

// A tag's name pieces and attributes; where the walk goes on (the region's
// end when the tag does not end inside it).
uint32_t Walker::tag(uint32_t at, uint32_t end) {
  uint32_t name_start = at + 1;
  uint32_t j = name_start;
  while (j < end && is(text_[j], kTagNameByte)) ++j;
  std::string_view name = text_.substr(name_start, j - name_start);
  for (size_t from = 0; from <= name.size();) {
    size_t dot = std::min(name.find('.', from), name.size());
    std::string_view piece = name.substr(from, dot - from);
    if (!piece.empty() && is_valid_name(piece)) {
      use(piece, UseKind::Identifier, name_start);
      if (piece.find('-') != std::string_view::npos && out_.uses)
        use(out_.names->copy(pascal_case(piece)), UseKind::Identifier, name_start);
    }
    from = dot + 1;
  }

  while (j < end) {
    char c = text_[j];
    if (is_space(c) || c == '/') {
      ++j;
    } else if (c == '>') {
      return j + 1;
    } else if (c == '{') {
      j = brace_expression(j, end);
    } else {
      uint32_t attr_start = j;
      while (j < end && !is(text_[j], kAttributeEnd)) ++j;
      // «:head» of «<svelte:head>» is glued to the tag name: no attribute
      // of its own, so no shorthand either.
      attribute_value(attr_start, j, attr_start != name_start + name.size(), &j, end);
    }
  }
  return end;
}

// One attribute from its name on; `*at` is left after its value (or after
// the name when it has none).
void Walker::attribute_value(uint32_t name_start, uint32_t name_end, bool may_be_shorthand, uint32_t* at,
                             uint32_t end) {
  std::string_view name = text_.substr(name_start, name_end - name_start);
  if (out_.uses) {
    if (std::optional<std::pair<std::string_view, UseKind>> u = attribute_use(name))
      if (is_valid_name(u->first)) use(u->first, u->second, name_start);
  }
  const bool directive =
      !name.empty() && (name[0] == '#' || name[0] == ':' || name[0] == '@' || name.starts_with("v-"));
  uint32_t k = name_end;
  while (k < end && is_space(text_[k])) ++k;
  if (k >= end || text_[k] != '=') {
    // «class:active», «bind:value» and Vue's «:id» without a value read the
    // variable of that name.
    if (out_.uses && may_be_shorthand) {
      if (std::optional<std::string_view> variable = shorthand_use(name))
        if (is_valid_name(*variable)) use(*variable, UseKind::Identifier, name_start);
    }
    return;
  }
  ++k;
  while (k < end && is_space(text_[k])) ++k;
  if (k >= end) {
    *at = end;
    return;
  }
  char q = text_[k];
  if (q == '"' || q == '\'') {
    uint32_t value_start = k + 1;
    const void* close = std::memchr(text_.data() + value_start, q, end - value_start);
    uint32_t value_end = close ? static_cast<uint32_t>(static_cast<const char*>(close) - text_.data()) : end;
    if (directive) {
      expression(value_start, value_end, 0, name == "v-for" ? HeaderWords{"in", "of"} : HeaderWords{});
    } else {
      braces_in(value_start, value_end);
    }
    *at = value_end < end ? value_end + 1 : end;
  } else if (q == '{') {
    *at = brace_expression(k, end);
  } else {
    while (k < end && !is_space(text_[k]) && text_[k] != '>') ++k;
    *at = k;
  }
}

// The brace expressions inside a plain attribute's quoted value.
void Walker::braces_in(uint32_t start, uint32_t end) {
  for (uint32_t p = start; p < end;) {
    const void* open = std::memchr(text_.data() + p, '{', end - p);
    if (!open) return;
    p = brace_expression(static_cast<uint32_t>(static_cast<const char*>(open) - text_.data()), end);
  }
}

// Scans the inside of the brace at `open`; returns where the walk goes on.
uint32_t Walker::brace_expression(uint32_t open, uint32_t end) {
  std::optional<uint32_t> close = markup::closing_brace(text_, open + 1, end);
  braced(open + 1, close.value_or(end));
  return close ? *close + 1 : end;
}

// A brace's inside. Svelte's blocks and tags open with a sigil and their
// own word («#each», «:then», «@html», «/if»), which names nothing; the
// rest is an expression, in which the header of an each or await block
// has a word of syntax of its own.
void Walker::braced(uint32_t start, uint32_t end) {
  HeaderWords header;
  if (end - start >= 2 && is_block_sigil(text_[start]) && is(text_[start + 1], kWordStart)) {
    uint32_t w = start + 1;
    while (w < end && is(text_[w], kWordByte)) ++w;
    if (text_[start] == '#') {
      std::string_view block = text_.substr(start + 1, w - start - 1);
      if (block == "each") header.first = "as";
      if (block == "await") header.first = "then";
    }
    start = w;
  }
  expression(start, end, 0, header);
}

void Walker::expression(uint32_t start, uint32_t end, int depth, HeaderWords header) {
  uint32_t i = start;
  int brackets = 0;  // open (, [ and { while a header word is awaited
  while (i < end) {
    char c = text_[i];
    if (is(c, kWordStart)) {
      uint32_t word_start = i;
      unsigned char bytes = 0;  // the bytes or-ed: 0x80 and up only with a non-ASCII one
      while (i < end && is(text_[i], kWordByte)) bytes |= static_cast<unsigned char>(text_[i++]);
      if (!header.first.empty() && brackets == 0 && follows_space_after_text(start, word_start)) {
        std::string_view w = text_.substr(word_start, i - word_start);
        if (w == header.first || w == header.second) {
          header = {};  // the words after it are the block's names
          continue;
        }
      }
      word(word_start, i, start, end, bytes < 0x80);
    } else if (c == '"' || c == '\'') {
      ++i;
      while (i < end && text_[i] != c) i += text_[i] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '`') {
      ++i;
      while (i < end && text_[i] != '`') {
        if (text_[i] == '\\') {
          i += 2;
        } else if (text_[i] == '$' && i + 1 < end && text_[i + 1] == '{') {
          std::optional<uint32_t> close = markup::closing_brace(text_, i + 2, end);
          if (depth < kMaxTemplateDepth) expression(i + 2, close.value_or(end), depth + 1);
          if (!close) return;
          i = *close + 1;
        } else {
          ++i;
        }
      }
      if (i >= end) return;
      ++i;
    } else if (is_ascii_digit(c)) {
      // A number literal: «0x1F», «1e3» and «10n» name nothing.
      while (i < end && (is_ascii_digit(text_[i]) || is_ascii_letter(text_[i]) || text_[i] == '_')) ++i;
    } else {
      if (!header.first.empty()) {
        if (c == '(' || c == '[' || c == '{') ++brackets;
        if ((c == ')' || c == ']' || c == '}') && brackets > 0) --brackets;
      }
      // A comment names nothing, whatever quotes it holds.
      std::optional<uint32_t> after = c == '/' ? markup::comment_end(text_, i, end) : std::nullopt;
      i = after ? *after : i + 1;
    }
  }
}

void Walker::word(uint32_t start, uint32_t word_end, uint32_t expr_start, uint32_t expr_end, bool ascii) {
  std::string_view w = text_.substr(start, word_end - start);
  if (w == "import") {
    import_specifier(start, word_end, expr_end);
    return;
  }
  if (!out_.uses || is_expression_keyword(w) || !(ascii || is_valid_utf8(w))) return;
  uint32_t k = word_end;
  while (k < expr_end && is_space(text_[k])) ++k;
  if (k < expr_end && text_[k] == ':' && !(k + 1 < expr_end && text_[k + 1] == ':')) {
    uint32_t b = start;
    while (b > expr_start && is_space(text_[b - 1])) --b;
    if (b > expr_start && (text_[b - 1] == '{' || text_[b - 1] == ',')) return;  // an object key
  }
  bool member = start > expr_start && text_[start - 1] == '.' && !(start - 1 > expr_start && text_[start - 2] == '.');
  use(w, member ? UseKind::Member : UseKind::Identifier, start);
}

// «import('./x')»: a relative specifier, recorded at the word `import`.
void Walker::import_specifier(uint32_t word_start, uint32_t word_end, uint32_t end) {
  if (!out_.imports) return;
  uint32_t k = word_end;
  while (k < end && is_space(text_[k])) ++k;
  if (k >= end || text_[k] != '(') return;
  ++k;
  while (k < end && is_space(text_[k])) ++k;
  if (k >= end || (text_[k] != '"' && text_[k] != '\'')) return;
  uint32_t from = k + 1;
  const void* close = std::memchr(text_.data() + from, text_[k], end - from);
  uint32_t to = close ? static_cast<uint32_t>(static_cast<const char*>(close) - text_.data()) : end;
  std::string_view specifier = text_.substr(from, to - from);
  if (specifier.starts_with('.')) out_.imports->emplace_back(std::string(specifier), word_start);
}

}  // namespace

std::optional<std::string_view> name_use(std::string_view text) {
  std::optional<std::string_view> w = name_before_modifiers(text);
  if (!w || kKeywords.contains(*w)) return std::nullopt;
  return w;
}

std::optional<std::pair<std::string_view, UseKind>> attribute_use(std::string_view name) {
  if (name.empty() || name[0] == '@' || name[0] == '#') return std::nullopt;
  auto as = [](std::optional<std::string_view> w, UseKind kind) -> std::optional<std::pair<std::string_view, UseKind>> {
    if (!w) return std::nullopt;
    return std::make_pair(*w, kind);
  };
  size_t colon = 0;  // names are short: a loop beats a call to memchr
  while (colon < name.size() && name[colon] != ':') ++colon;
  if (colon == name.size()) colon = std::string_view::npos;
  if (name.starts_with("v-")) {
    if (colon == std::string_view::npos || name.substr(2, colon - 2) != "bind") return std::nullopt;
    return as(name_use(name.substr(colon + 1)), UseKind::Member);
  }
  if (colon != std::string_view::npos) {
    std::string_view prefix = name.substr(0, colon);
    std::string_view rest = name.substr(colon + 1);
    if (prefix == "in" || prefix == "use" || prefix == "out" || prefix == "animate" || prefix == "transition")
      return as(name_use(rest), UseKind::Identifier);
    if (prefix != "bind" && !prefix.empty()) return std::nullopt;
    name = rest;
  }
  if (name.size() > 4 && (name.starts_with("data-") || name.starts_with("aria-"))) return std::nullopt;
  if (name.size() <= 14) {  // the longest plain attribute, "referrerpolicy"
    char lower[14];
    for (size_t i = 0; i < name.size(); ++i) lower[i] = markup::ascii_lower(name[i]);
    if (kPlainAttributes.contains(std::string_view(lower, name.size()))) return std::nullopt;
  }
  return as(name_use(name), UseKind::Member);
}

void scan_template(const SfcSplit& split, std::string_view text, const LineIndex& lines, const TemplateScan& out) {
  Walker walker(text, lines, out);
  for (const ByteRange& r : split.template_regions) walker.region(r.first, r.second);
  const uint32_t size = static_cast<uint32_t>(text.size());
  for (const ByteRange& r : split.block_expressions)
    if (r.first < r.second && r.second <= size) walker.expression(r.first, r.second, 0);
}

std::vector<NameUse> scan_template(const SfcSplit& split, std::string_view text, const LineIndex& lines,
                                   NameText* names) {
  std::vector<NameUse> uses;
  scan_template(split, text, lines, {.uses = &uses, .names = names});
  return uses;
}

std::vector<std::pair<std::string, uint32_t>> scan_template_imports(const SfcSplit& split, std::string_view text) {
  std::vector<std::pair<std::string, uint32_t>> imports;
  LineIndex lines("");
  scan_template(split, text, lines, {.imports = &imports});
  return imports;
}

void scan_template_expression(std::string_view text, uint32_t start, uint32_t end, const LineIndex& lines,
                              const TemplateScan& out) {
  end = std::min<uint32_t>(end, static_cast<uint32_t>(text.size()));
  if (start >= end) return;
  Walker(text, lines, out).expression(start, end, 0);
}

std::optional<NameUse> svelte_store_use(const NameUse& use) {
  const std::string_view name = use.name;
  if (use.kind != UseKind::Identifier || name.size() < 2 || name[0] != '$' || name[1] == '$') return std::nullopt;
  if (kRunes.contains(name)) return std::nullopt;
  NameUse store = use;
  store.name.remove_prefix(1);
  return store;
}

}  // namespace vrn
