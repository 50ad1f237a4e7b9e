// The run control: one analysis, the reporters in a fixed order, and the
// exit code.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/settings.h"
#include "pipeline/analysis.h"

namespace vrn {

// Runs one analysis and its reporters; returns the exit code.
int run_and_report(const Settings& settings);

// The seven names whose reporters write to the console.
bool writes_to_stdout(std::string_view name);

// (console group, others), each in list order.
std::pair<std::vector<std::string>, std::vector<std::string>> partition_reporters(
    const std::vector<std::string>& names);

// "name (dir)", or the bare name at a scan root.
std::string framework_label(const FrameworkInForce& framework);

}  // namespace vrn
