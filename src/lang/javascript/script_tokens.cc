/*
 * Splits a shell-like command at separators, decoding UTF-8 as it goes, and keeps the pieces that
 * pass the path filter, in the order they appear.
 */
#include "lang/javascript/script_tokens.h"

#include "lang/language.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

std::vector<std::string> script_file_tokens(std::string_view command) {
  std::vector<std::string> out;
  auto take = [&out](std::string_view piece) {
    if (piece.empty() || piece[0] == '-' || !has_supported_extension(piece)) return;
    out.emplace_back(piece);
  };
  size_t start = 0;
  size_t pos = 0;
  while (pos < command.size()) {
    // A separator may be several bytes long, such as a Unicode space, so the piece ends at the
    // separator's first byte and the next piece starts after its last.
    size_t at = pos;
    char32_t cp = decode_utf8(command, &pos);
    if (cp == '&' || cp == ';' || cp == '|' || is_unicode_space(cp)) {
      take(command.substr(start, at - start));
      start = pos;
    }
  }
  // The text after the last separator is still a piece, and pieces left empty by adjacent
  // separators are dropped.
  take(command.substr(start));
  return out;
}

}  // namespace vrn
