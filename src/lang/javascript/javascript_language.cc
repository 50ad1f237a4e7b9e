// JavaScriptLanguage's operations that are not constant data. Each forwards
// to the layer that implements it:
//   analyze                         -> analyze_file.cc (components),
//                                      analyze_module.cc (one script)
//   resolve, rewrite_import,
//   expand_glob                     -> resolve.cc
//   manifest_entries,
//   manifest_dependencies           -> manifest.cc
//   read_project_config,
//   config_value                    -> project_config.cc
// The constant operations are in language_data.cc.
#include "lang/javascript/javascript_language.h"

namespace vrn {}  // namespace vrn
