#include "lang/javascript/javascript_language.h"

namespace vrn {

// The per-file analysis is not built yet: files yield nothing.
FileAnalysis JavaScriptLanguage::analyze(const AnalyzeInput&) const { return {}; }

}  // namespace vrn
