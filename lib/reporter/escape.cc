#include "reporter/escape.h"

#include <cstring>

#include "support/utf8.h"

namespace vrn {

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A path or message that is not valid UTF-8 would make the whole
      // document unreadable to an XML parser: such bytes, and the two
      // non-characters XML forbids, become U+FFFD.
      size_t start = i;
      char32_t cp = decode_utf8(text, &i);
      if (cp == 0xFFFD || cp == 0xFFFE || cp == 0xFFFF) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(text.substr(start, i - start));
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // A parser turns these into spaces inside an attribute value (and a
      // carriage return into a line feed anywhere): as references they read
      // back as written, so a path still names its file.
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        // Other control characters are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) >= 32) out += c;
        break;
    }
  }
  return out;
}

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A C1 control: U+0080 to U+009F, the bytes C2 80 to C2 9F.
bool is_c1_at(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// A bidirectional embedding, override or isolate (U+202A to U+202E, the
// bytes E2 80 AA to E2 80 AE; U+2066 to U+2069, E2 81 A6 to E2 81 A9): a
// terminal would show the text after it reordered. Its code point, or 0.
char32_t bidi_control_at(std::string_view text, size_t i) {
  if (static_cast<unsigned char>(text[i]) != 0xE2 || i + 2 >= text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  const auto third = static_cast<unsigned char>(text[i + 2]);
  if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
    return 0x2000 + ((second & 0x3F) << 6) + (third & 0x3F);
  }
  return 0;
}

// A cheap first look: no control character and no byte that may start a
// C1 or a bidirectional control, so append_visible copies `text` as it is.
// Every byte is looked at, with no early exit, so that the compiler tests
// many at a time: names and paths are short and nearly always plain.
bool all_plain(std::string_view text) {
  unsigned char special = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    special |= (c < 0x20) | (c == 0x7F) | (c == 0xC2) | (c == 0xE2);
  }
  return special == 0;
}

}  // namespace

char* write_visible(char* at, std::string_view text, bool keep_tabs) {
  if (all_plain(text)) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_c1_at(text, i)) {
      unsigned char code = static_cast<unsigned char>(text[++i]);
      std::memcpy(at, "\\u00", 4);
      at[4] = kHex[code >> 4];
      at[5] = kHex[code & 15];
      at += 6;
    } else if (char32_t bidi = bidi_control_at(text, i)) {
      // Three bytes shown as six.
      i += 2;
      std::memcpy(at, "\\u", 2);
      for (int shift = 12, k = 2; shift >= 0; shift -= 4, ++k) at[k] = kHex[(bidi >> shift) & 15];
      at += 6;
    } else if (!is_control(c) || (keep_tabs && c == '\t')) {
      *at++ = static_cast<char>(c);
    } else if (c == '\n' || c == '\r' || c == '\t') {
      at[0] = '\\';
      at[1] = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
      at += 2;
    } else {
      at[0] = '\\';
      at[1] = 'x';
      at[2] = kHex[c >> 4];
      at[3] = kHex[c & 15];
      at += 4;
    }
  }
  return at;
}

void append_visible(std::string* out, std::string_view text, bool keep_tabs) {
  if (all_plain(text)) {
    out->append(text);
    return;
  }
  const size_t size = out->size();
  out->resize(size + kVisibleGrowth * text.size());
  char* end = write_visible(out->data() + size, text, keep_tabs);
  out->resize(static_cast<size_t>(end - out->data()));
}

bool visible_as_is(std::string_view text) {
  if (all_plain(text)) return true;
  // Typographic text (dashes, quotes) shares the bidirectional controls'
  // lead byte: only an actual escape makes the text differ.
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_control(c) || is_c1_at(text, i) || bidi_control_at(text, i) != 0) return false;
  }
  return true;
}

std::string visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_visible(&out, text);
  return out;
}

void append_csv_field(std::string* out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out->append(field);
    return;
  }
  out->push_back('"');
  for (char c : field) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

namespace {

// Bytes a relative path reference may hold as they are: the unreserved
// characters, the sub-delimiters, "@" and "/". ":" is left out, since in a
// first segment it would read as a scheme.
bool allowed_in_uri_path(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
    case '@': case '/':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string uri_path_reference(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    auto b = static_cast<unsigned char>(c);
    if (allowed_in_uri_path(b)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

}  // namespace vrn
