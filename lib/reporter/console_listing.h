// The grouped listing shared by "console" and "console-full"; the latter
// plugs in an excerpt writer.
#pragma once

#include <span>
#include <string>

#include "reporter/reporter.h"

namespace vrn {

class ExcerptWriter {
 public:
  virtual ~ExcerptWriter() = default;
  // Appends the source lines under a declaration finding, if any.
  virtual void write(std::string* out, const Finding& finding) = 0;
};

void console_listing(std::string* out, std::span<const Finding> findings, const ReportContext& context,
                     bool no_colors, ExcerptWriter* excerpts);

}  // namespace vrn
