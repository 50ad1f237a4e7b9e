#include "lang/javascript/jsdoc.h"

#include <algorithm>

#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

bool is_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Identifier characters are '_', '$', and Unicode alphabetic or numeric code points.
bool is_identifier_char(char32_t cp) { return cp == '_' || cp == '$' || is_alphabetic(cp) || is_numeric(cp); }

bool is_space(char32_t cp) {
  // ASCII white space is the space and the tab through carriage-return range.
  if (cp < 0x80) return cp == ' ' || (cp >= '\t' && cp <= '\r');
  return is_unicode_space(cp);
}

// The end of the run of ASCII letters and digits from `i`.
size_t word_end(std::string_view s, size_t i) {
  while (i < s.size() && is_word_byte(s[i])) ++i;
  return i;
}

// The end of the run of identifier characters from `i`.
size_t identifier_end(std::string_view s, size_t i) {
  // ASCII bytes are tested directly; any other byte is decoded, and the index advances by the
  // length of its code point.
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c < 0x80) {
      if (!(is_word_byte(c) || c == '_' || c == '$')) break;
      ++i;
      continue;
    }
    size_t next = i;
    if (!is_identifier_char(decode_utf8(s, &next))) break;
    i = next;
  }
  return i;
}

// Past white space (and '*' when `stars`) from `i`.
size_t skip_space(std::string_view s, size_t i, bool stars) {
  while (i < s.size()) {
    if (stars && s[i] == '*') {
      ++i;
      continue;
    }
    size_t next = i;
    if (!is_space(decode_utf8(s, &next))) break;
    i = next;
  }
  return i;
}

// The start of the code point that ends just before `i`.
size_t previous_char(std::string_view s, size_t i) {
  size_t p = i - 1;
  while (p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80 && i - p < 4) --p;
  return p;
}

// `s` up to `end` without the white space that ends it.
std::string_view trim_back(std::string_view s, size_t end) {
  while (end > 0) {
    size_t p = previous_char(s, end);
    size_t q = p;
    // Stops when the code point before `end` is not space, or when decoding from `p` does not end
    // exactly at `end`.
    if (!is_space(decode_utf8(s, &q)) || q != end) break;
    end = p;
  }
  return s.substr(0, end);
}

bool is_type_tag(std::string_view word) {
  return std::find(std::begin(JSDOC_TYPE_TAGS), std::end(JSDOC_TYPE_TAGS), word) != std::end(JSDOC_TYPE_TAGS);
}

// The names of a braced type's text: no quoted text, no object keys, no
// member parts of qualified names.
void type_names(std::string_view t, std::vector<std::string_view>* out) {
  size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    // Quoted text is skipped to the next matching quote without handling escapes, and an unclosed
    // quote ends the scan.
    if (c == '"' || c == '\'' || c == '`') {
      size_t close = t.find(c, i + 1);
      if (close == std::string_view::npos) return;
      i = close + 1;
      continue;
    }
    size_t end = identifier_end(t, i);
    // A character that starts no identifier is skipped one whole code point at a time.
    if (end == i) {
      decode_utf8(t, &i);
      continue;
    }
    std::string_view run = t.substr(i, end - i);
    std::string_view after = t.substr(skip_space(t, end, false));
    std::string_view before = trim_back(t, i);
    // In "{a: Foo}" the key a is skipped and Foo is kept. In "{ns.Foo}" only ns is kept, but
    // "{...Foo}" keeps Foo. Runs that start with a digit are dropped.
    bool key = after.starts_with(':') || after.starts_with("?:");
    bool member = before.ends_with('.') && !before.ends_with("...");
    if (!key && !member && !is_ascii_digit(run[0])) out->push_back(run);
    i = end;
  }
}

// The end of the braced type that opens at `open` (the index of its
// closing '}'), or npos when it is not closed by a '}'.
size_t braced_type_end(std::string_view c, size_t open) {
  // The depth counts every bracket kind, skipping strings with their backslash escapes. The closer
  // at depth 1 ends the type, so "{Foo)" gives npos.
  int depth = 0;
  for (size_t i = open; i < c.size(); ++i) {
    char ch = c[i];
    if (ch == '"' || ch == '\'' || ch == '`') {
      for (++i; i < c.size() && c[i] != ch; ++i)
        if (c[i] == '\\') ++i;
      if (i >= c.size()) return std::string_view::npos;
      continue;
    }
    if (ch == '(' || ch == '[' || ch == '{') {
      ++depth;
    } else if (ch == ')' || ch == ']' || ch == '}') {
      if (depth == 1) return ch == '}' ? i : std::string_view::npos;
      --depth;
    }
  }
  return std::string_view::npos;
}

void link_names(std::string_view c, std::vector<std::string_view>* out) {
  constexpr std::string_view kLink = "{@link";
  size_t from = 0;
  while ((from = c.find(kLink, from)) != std::string_view::npos) {
    size_t word_start = from + kLink.size();
    size_t i = word_end(c, word_start);
    std::string_view word = c.substr(word_start, i - word_start);
    from = i;
    // A different word after "{@link", such as in "{@linkfoo", is passed over.
    if (!word.empty() && word != "code" && word != "plain") continue;
    i = skip_space(c, i, true);
    size_t end = identifier_end(c, i);
    from = end;
    // Skipped when no identifier follows, when it starts with a digit, or when ':' follows it, as
    // with a scheme before "://".
    if (end == i || is_ascii_digit(c[i]) || (end < c.size() && c[end] == ':')) continue;
    out->push_back(c.substr(i, end - i));
  }
}

void tag_names(std::string_view c, std::vector<std::string_view>* out) {
  size_t from = 0;
  while ((from = c.find('@', from)) != std::string_view::npos) {
    size_t word_start = from + 1;
    size_t after_word = word_end(c, word_start);
    from = after_word;
    // The tag word is the run of ASCII letters and digits after '@', so "@param" matches but
    // "@parameter" does not.
    if (!is_type_tag(c.substr(word_start, after_word - word_start))) continue;
    size_t open = skip_space(c, after_word, false);
    // Only spaces may come between the tag and '{'; stars are not skipped here.
    if (open >= c.size() || c[open] != '{') continue;
    size_t close = braced_type_end(c, open);
    if (close == std::string_view::npos) continue;
    type_names(c.substr(open + 1, close - open - 1), out);
    // Scanning resumes after the closing brace, so a '@' inside the type is never read as a tag.
    from = close + 1;
  }
}

}  // namespace

std::vector<std::string_view> jsdoc_names(std::span<const js::Comment> comments, std::string_view text,
                                          ScriptLanguage language) {
  std::vector<std::string_view> names;
  for (const js::Comment& comment : comments) {
    // Comments whose range is empty or runs past the text are skipped.
    if (comment.end > text.size() || comment.start >= comment.end) continue;
    std::string_view c = text.substr(comment.start, comment.end - comment.start);
    if (c.size() <= 2 || !c.starts_with("/**")) continue;
    link_names(c, &names);
    // Braced tag types are read only for JavaScript.
    if (language == ScriptLanguage::JavaScript) tag_names(c, &names);
  }
  // Views compare by content, so a name found in several comments is kept once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace vrn
