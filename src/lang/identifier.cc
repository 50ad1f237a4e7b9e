// is_identifier: the identifier-like test both analyses apply to the values
// of string literals. Apart from the registry so that a fuzz target of one
// language's analysis links without every language.
#include "lang/language.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

bool is_identifier(std::string_view text) {
  if (text.empty() || text.size() > 100) return false;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    char32_t cp = decode_utf8(text, &pos);
    bool ok = is_alphabetic(cp) || cp == '_' || cp == '$' || (!first && is_numeric(cp));
    if (!ok) return false;
    first = false;
  }
  return true;
}

}  // namespace vrn
