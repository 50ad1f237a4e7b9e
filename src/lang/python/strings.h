// String literals of the Python tree: their parts as written, and the value
// of a literal with its implicitly concatenated parts joined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/python/ast.h"

namespace vrn::py {

// Prefix letters of a string part (any case in the source).
enum : uint8_t {
  kPrefixRaw = 1,
  kPrefixBytes = 2,
  kPrefixFormat = 4,    // f-string
  kPrefixTemplate = 8,  // t-string
  kPrefixUnicode = 16,  // u, which changes nothing
};

struct StringPart {
  uint32_t start = 0;          // the prefix
  uint32_t end = 0;            // after the closing quote
  uint32_t content_start = 0;  // after the opening quote(s)
  uint32_t content_end = 0;    // before the closing quote(s)
  uint8_t prefix = 0;          // kPrefix... bits
  bool triple = false;         // ''' or """
};

// The parts of a kString, kJoinedStr or kTemplateStr node, in source order
// (one for a literal that is not concatenated).
std::vector<StringPart> string_parts(const Tree& tree, NodeId id);

// The value of a kString: its parts' contents with escapes decoded (\N{...}
// by Unicode name) and joined. Bytes literals give their bytes. False (and
// `out` cleared) for any other node.
bool string_value(const Tree& tree, NodeId id, std::string* out);

// The value of one part's content, escapes decoded unless the part is raw.
// False when an escape is invalid (\x4, an unknown \N{...} name, a code
// point past U+10FFFF); the parser rejects such literals.
bool decode_string_part(std::string_view text, const StringPart& part, std::string* out);

}  // namespace vrn::py
