// PythonLanguage::analyze. Resolution lives in resolve.cc, manifest entries
// in pyproject_entries.cc, the constant answers in language_data.cc.
#include "lang/python/python_language.h"

#include "lang/python/collector.h"

namespace vrn {

FileAnalysis PythonLanguage::analyze(const AnalyzeInput& input) const { return analyze_python(input); }

}  // namespace vrn
