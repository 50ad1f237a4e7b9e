// The name rules of the Python collector: which decorators are understood,
// which calls make a module resolve names at run time, and which import
// lines are marked as deliberate re-exports by a noqa comment.
#pragma once

#include <string>
#include <string_view>

#include "lang/python/ast.h"

namespace vrn {

// The dotted name of a decorator expression: calls are looked through
// ("a.b()()" is "a.b"), attributes joined by "."; a part that is neither a
// name nor an attribute gives empty text ("x[0].y" is ".y").
std::string decorator_name(const py::Tree& tree, py::NodeId expr);

// The last dotted part of the name is a decorator whose effect the analysis
// knows (property, dataclass, lru_cache...). False for the empty name.
bool is_known_decorator(std::string_view name);

// eval, getattr, import_module and the other calls that look names up at
// run time.
bool is_dynamic_call(std::string_view callee);

// The line holding `offset` carries a noqa comment that covers F401: a bare
// "# noqa" (or "# NOQA"), or one whose code list holds F401.
bool has_noqa_reexport(std::string_view text, uint32_t offset);

}  // namespace vrn
