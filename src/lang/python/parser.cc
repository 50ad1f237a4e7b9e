// Entry points of the Python parser.
#include "lang/python/parser.h"

namespace vrn::py {

ParseResult parse_module(std::string_view text) {
  ParseResult r{Tree(text)};
  r.error = {0, "the Python parser is not built yet"};
  return r;
}

ParseResult parse_string_part(std::string_view text, const StringPart&) {
  ParseResult r{Tree(text)};
  r.error = {0, "the Python parser is not built yet"};
  return r;
}

}  // namespace vrn::py
