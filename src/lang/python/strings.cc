// String literal parts and values.
#include "lang/python/strings.h"

namespace vrn::py {

std::vector<StringPart> string_parts(const Tree&, NodeId) { return {}; }

bool string_value(const Tree&, NodeId, std::string* out) {
  out->clear();
  return false;
}

bool decode_string_part(std::string_view, const StringPart&, std::string* out) {
  out->clear();
  return false;
}

}  // namespace vrn::py
