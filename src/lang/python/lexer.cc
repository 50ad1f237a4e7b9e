// The Python tokenizer (stub until the real one lands).
#include "lang/python/lexer.h"

namespace vrn::py {

void fail_at(uint32_t offset, std::string_view message) { throw SyntaxFailure{offset, message}; }

}  // namespace vrn::py
