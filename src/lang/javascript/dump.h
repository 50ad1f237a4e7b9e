// A compact text form of a syntax tree, for tests and the command-line tool:
// "(Kind child child)", with names of name-bearing nodes as Kind:name.
#pragma once

#include <string>

#include "lang/javascript/ast.h"

namespace vrn::js {

std::string dump(const Ast& ast, NodeId root);

}  // namespace vrn::js
