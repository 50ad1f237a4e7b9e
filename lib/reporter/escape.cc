#include "reporter/escape.h"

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
      case '\t':
      case '\n':
      case '\r':
        out += c;
        break;
      default:
        // Other control characters are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) >= 32) out += c;
        break;
    }
  }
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
