// PythonLanguage::analyze. Resolution lives in resolve.cc, manifest entries
// in pyproject_entries.cc, the constant answers in language_data.cc.
#include "lang/python/python_language.h"

#include "lang/python/collector.h"

namespace vrn {

// Until the parser is in, files load and count, and yield nothing.
FileAnalysis PythonLanguage::analyze(const AnalyzeInput&) const { return {}; }

}  // namespace vrn
