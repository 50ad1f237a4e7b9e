// The texts of the JSON and CSV reports; public for tests.
#pragma once

#include <span>
#include <string>

#include "reporter/finding.h"
#include "support/json.h"

namespace vrn {

// A finding as a JSON object, keys in their fixed order; absent optional
// keys are left out.
OrderedJson finding_json(const Finding& finding);

// The summary as the "statistics" object.
OrderedJson summary_json(const Summary& summary);

// {"findings": [...], "statistics": {...}}, pretty-printed, no final line feed.
std::string json_report_text(std::span<const Finding> findings, const Summary& summary);

// The header row and one row per finding, each ended by a line feed.
std::string csv_report_text(std::span<const Finding> findings);

}  // namespace vrn
