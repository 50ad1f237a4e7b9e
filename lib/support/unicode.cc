/*
 * Character classification, NFKC normalisation, lookup by character name, charset-name checks,
 * upper-casing and trimming, built on ICU. For code points below 0x80 the classifiers answer from
 * ASCII ranges alone and do not call ICU.
 */
#include "support/unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "support/utf8.h"

namespace vrn {

bool is_alphabetic(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_id_start(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START);
}

bool is_id_continue(char32_t cp) {
  // In the ASCII range only letters, digits and '_' continue an identifier; every other ASCII
  // character, '$' included, gives false.
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_';
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE);
}

bool is_unicode_space(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

bool is_xid_start(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_XID_START);
}

bool is_xid_continue(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_';
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_XID_CONTINUE);
}

std::string nfkc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* norm = icu::Normalizer2::getNFKCInstance(status);
  // If ICU fails, the input comes back unchanged rather than as an error, here and after
  // normalising.
  if (U_FAILURE(status)) return std::string(text);
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString out = norm->normalize(in, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string result;
  out.toUTF8String(result);
  return result;
}

bool char_from_name(std::string_view name, char32_t* cp) {
  // Empty names and names over 256 bytes are rejected before copying. The copy is upper-cased in
  // ASCII, so "latin small letter a" is matched as written in capitals.
  if (name.empty() || name.size() > 256) return false;
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The formal Unicode name is tried first, then the alias table.
  for (UCharNameChoice choice : {U_UNICODE_CHAR_NAME, U_CHAR_NAME_ALIAS}) {
    UErrorCode status = U_ZERO_ERROR;
    UChar32 found = u_charFromName(choice, upper.c_str(), &status);
    if (U_SUCCESS(status) && found >= 0) {
      *cp = static_cast<char32_t>(found);
      return true;
    }
  }
  return false;
}

bool is_known_charset(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  std::string z(name);
  UErrorCode status = U_ZERO_ERROR;
  // A name ICU knows has at least one alias. The std::string copy supplies the terminating NUL the
  // C call needs.
  return ucnv_countAliases(z.c_str(), &status) > 0 && U_SUCCESS(status);
}

void append_uppercase(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(cp >= 'a' && cp <= 'z' ? static_cast<char>(cp - ('a' - 'A')) : static_cast<char>(cp));
    return;
  }
  UChar in[2];
  int32_t in_len = 0;
  UBool error = false;
  // U16_APPEND writes one unit, or two for a code point above 0xFFFF; it flags an error for values
  // above 0x10FFFF, which are then written as they are.
  U16_APPEND(in, in_len, 2, static_cast<UChar32>(cp), error);
  // A full upper-case mapping is at most three characters.
  UChar upper[8];
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects ICU's root locale mappings.
  int32_t len = error ? 0 : u_strToUpper(upper, 8, in, in_len, "", &status);
  if (error || U_FAILURE(status)) {
    append_utf8(out, cp);
    return;
  }
  // U16_NEXT joins surrogate pairs again, and a mapping may yield several code points, e.g. U+00DF
  // becomes "SS".
  for (int32_t i = 0; i < len;) {
    UChar32 c;
    U16_NEXT(upper, i, len, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
}

std::string_view trim_unicode(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t pos = start;
    char32_t cp = decode_utf8(text, &pos);
    if (!is_unicode_space(cp)) break;
    start = pos;
  }
  size_t end = text.size();
  while (end > start) {
    // Step back to the start of the last code point.
    size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
    size_t pos = back;
    char32_t cp = decode_utf8(text, &pos);
    if (!is_unicode_space(cp)) break;
    end = back;
  }
  // The result is a view into `text` and must not outlive it.
  return text.substr(start, end - start);
}

}  // namespace vrn
