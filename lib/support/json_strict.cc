/*
 * Runs the library's SAX parser into a JsonBuilder; a refused parse or a library exception yields
 * an empty result.
 */
#include "support/json_strict.h"

#include "support/json_builder.h"

namespace vrn {

ParsedJson parse_json_strict(std::string_view text, size_t max_depth) {
  JsonBuilder builder(max_depth, true);
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return {};
  } catch (const Json::exception&) {
    return {};
  }
  return builder.take();
}

}  // namespace vrn
