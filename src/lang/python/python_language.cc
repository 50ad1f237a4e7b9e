// PythonLanguage: the analysis of one file. Resolution lives in resolve.cc,
// manifest entries in pyproject_entries.cc, the constant answers in
// language_data.cc.
#include "lang/python/python_language.h"

namespace vrn {

// Filled in by the collector.
FileAnalysis PythonLanguage::analyze(const AnalyzeInput&) const { return {}; }

}  // namespace vrn
