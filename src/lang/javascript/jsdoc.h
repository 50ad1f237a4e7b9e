// Names mentioned by documentation comments: «{@link Foo}» targets in every
// file, and the names in the braced types of tags such as «@param {Foo} x»
// in JavaScript files (TypeScript files carry their types in the code).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "lang/javascript/ast.h"

namespace vrn {

// The 14 tag words whose braced type is read.
inline constexpr std::string_view JSDOC_TYPE_TAGS[] = {
    "arg", "argument", "param",    "returns",    "return", "typedef",  "type",
    "template", "this", "satisfies", "implements", "enum", "property", "prop",
};

enum class ScriptLanguage : uint8_t { JavaScript, TypeScript };

// The names that the "/**" comments among `comments` mention, sorted and
// without repeats; they point into `text`.
std::vector<std::string_view> jsdoc_names(std::span<const js::Comment> comments, std::string_view text,
                                          ScriptLanguage language);

}  // namespace vrn
