// The shared tree storage (lang/arena.h) under the JavaScript front end's
// names.
#pragma once

#include "lang/arena.h"

namespace vrn::js {

using vrn::ChunkCache;
using vrn::RecordArray;
using vrn::TextArena;

}  // namespace vrn::js
