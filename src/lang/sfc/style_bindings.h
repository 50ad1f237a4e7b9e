// Vue's style blocks read the component's values through v-bind():
// «color: v-bind(color)», «width: v-bind('box.width')». The argument is an
// expression of the component, which the markup scan reads like any other.
#pragma once

#include <string_view>
#include <vector>

#include "lang/sfc/split_sfc.h"

namespace vrn {

// Appends to `out`, in order, the expression of every v-bind() in the
// style text text[content.first, content.second): the argument trimmed
// of white space, and inside its quotes when one quote opens and closes it.
// Comments and quoted runs hold none.
void append_style_bindings(std::string_view text, ByteRange content, std::vector<ByteRange>* out);

}  // namespace vrn
