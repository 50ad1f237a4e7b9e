// String literal parts, read back from the source, and their values.
#include "lang/python/strings.h"

#include "lang/python/lexer.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn::py {

namespace {

// The digit's value for 0-9, a-f or A-F, and -1 for any other character, which each caller tests
// for with < 0.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends a code point of a text literal (lone surrogates included, as
// Python strings may hold them) or a byte of a bytes literal.
void put(std::string* out, uint32_t cp, bool bytes) {
  // For a bytes literal only the low eight bits of the value are kept.
  if (bytes) {
    out->push_back(static_cast<char>(cp & 0xFF));
  } else if (cp >= 0xD800 && cp <= 0xDFFF) {
    // A surrogate is written out by hand as three bytes in the UTF-8 pattern. For example, U+D800
    // gives ED A0 80.
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    append_utf8(out, static_cast<char32_t>(cp));
  }
}

}  // namespace

bool decode_string_part(std::string_view text, const StringPart& part, std::string* out) {
  out->clear();
  // Offsets that do not fit in `text` give false, with `out` left empty.
  if (part.content_end > text.size() || part.content_start > part.content_end) return false;
  std::string_view s = text.substr(part.content_start, part.content_end - part.content_start);
  bool bytes = part.prefix & kPrefixBytes;
  bool raw = part.prefix & kPrefixRaw;
  out->reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    // A bytes literal may hold only ASCII characters as written; an escape is the only way to get
    // a higher byte.
    if (bytes && static_cast<unsigned char>(c) >= 0x80) return false;
    if (c == '\r') {
      // Line ends read as "\n", as the source is read.
      out->push_back('\n');
      // Both "\r\n" and a lone "\r" become a single "\n".
      i += (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c != '\\' || raw) {
      if (c == '\\' && raw && i + 1 < s.size()) {
        // A raw backslash keeps the character after it, quote or not.
        out->push_back(c);
        ++i;
        continue;
      }
      out->push_back(c);
      ++i;
      continue;
    }
    // A backslash that is the last character of the content is kept as it is.
    if (i + 1 >= s.size()) {
      out->push_back('\\');  // an f-string piece may end before a '{'
      ++i;
      continue;
    }
    char e = s[i + 1];
    i += 2;
    switch (e) {
      // A backslash before a line end is a line continuation and adds nothing. The "\r" case also
      // swallows the "\n" of a "\r\n".
      case '\n': break;
      case '\r':
        if (i < s.size() && s[i] == '\n') ++i;
        break;
      case '\\': out->push_back('\\'); break;
      case '\'': out->push_back('\''); break;
      case '"': out->push_back('"'); break;
      case 'a': out->push_back('\a'); break;
      case 'b': out->push_back('\b'); break;
      case 'f': out->push_back('\f'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'v': out->push_back('\v'); break;
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        uint32_t v = static_cast<uint32_t>(e - '0');
        // At most three octal digits are read in all. For example, "\101" gives 1*64 + 0*8 + 1 =
        // 65.
        for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k) v = v * 8 + static_cast<uint32_t>(s[i++] - '0');
        put(out, v, bytes);
        break;
      }
      case 'x': {
        // Exactly two hex digits must follow "\x"; fewer, or a non-hex digit, makes the part
        // invalid.
        if (i + 2 > s.size() || hex_value(s[i]) < 0 || hex_value(s[i + 1]) < 0) return false;
        put(out, static_cast<uint32_t>(hex_value(s[i]) * 16 + hex_value(s[i + 1])), bytes);
        i += 2;
        break;
      }
      case 'u':
      case 'U': {
        if (bytes) {
          out->push_back('\\');
          out->push_back(e);
          break;
        }
        size_t n = e == 'u' ? 4 : 8;
        if (i + n > s.size()) return false;
        uint32_t v = 0;
        for (size_t k = 0; k < n; ++k) {
          int h = hex_value(s[i + k]);
          if (h < 0) return false;
          v = v * 16 + static_cast<uint32_t>(h);
        }
        if (v > 0x10FFFF) return false;
        put(out, v, false);
        i += n;
        break;
      }
      case 'N': {
        if (bytes) {
          out->push_back('\\');
          out->push_back('N');
          break;
        }
        // The name between the braces is looked up by char_from_name; a missing brace or an
        // unknown name fails.
        if (i >= s.size() || s[i] != '{') return false;
        size_t close = s.find('}', i);
        if (close == std::string_view::npos) return false;
        char32_t cp;
        if (!char_from_name(s.substr(i + 1, close - i - 1), &cp)) return false;
        put(out, cp, false);
        i = close + 1;
        break;
      }
      default:
        // An unknown escape keeps its backslash (CPython only warns).
        out->push_back('\\');
        // Stepping back one character makes the escaped character be read again as plain text, so
        // "\q" gives "\q".
        --i;
        break;
    }
  }
  return true;
}

std::vector<StringPart> string_parts(const Tree& tree, NodeId id) {
  std::vector<StringPart> parts;
  const Node& n = tree[id];
  // Any other node kind gives an empty list.
  if (n.kind != NodeKind::kString && n.kind != NodeKind::kJoinedStr && n.kind != NodeKind::kTemplateStr) return parts;
  // The node's span holds only the parts, with blanks, comments and line
  // ends between them: tokenize it again.
  try {
    Lexer lx(tree.source(), n.start, n.end, true);
    // The depth counts open f-strings, so only an outermost string or f-string becomes a part.
    // Strings and f-strings inside replacement fields are passed over.
    uint32_t depth = 0;
    StringPart open;
    for (Token t = lx.next(); t.kind != Tok::kEndMarker; t = lx.next()) {
      if (t.kind == Tok::kString && depth == 0) {
        uint32_t quotes = t.triple ? 3 : 1;
        // The content skips the prefix and one or three quotes. For example, u'ab' at offsets
        // 10..15 gives content 12..14.
        parts.push_back({t.start, t.end, t.start + t.prefix_len + quotes, t.end - quotes, t.prefix, t.triple});
      } else if (t.kind == Tok::kFStringStart) {
        // The content of an f-string starts where its start token ends and ends where its end
        // token starts.
        if (depth++ == 0) open = {t.start, 0, t.end, 0, t.prefix, t.triple};
      } else if (t.kind == Tok::kFStringEnd && depth > 0 && --depth == 0) {
        open.end = t.end;
        open.content_end = t.start;
        parts.push_back(open);
      }
    }
  } catch (const SyntaxFailure&) {
    // Not a span the parser accepted: no parts.
  }
  return parts;
}

bool string_value(const Tree& tree, NodeId id, std::string* out) {
  out->clear();
  // Only plain string nodes have a value here; f-strings and t-strings give false.
  if (tree[id].kind != NodeKind::kString) return false;
  std::string piece;
  for (const StringPart& part : string_parts(tree, id)) {
    // One invalid part makes the whole value fail, and `out` then keeps the pieces joined before
    // it.
    if (!decode_string_part(tree.source(), part, &piece)) return false;
    out->append(piece);
  }
  return true;
}

}  // namespace vrn::py
