// The grouped listing shared by "console" and "console-full"; the latter
// plugs in an excerpt writer.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "reporter/reporter.h"

namespace vrn {

class ExcerptWriter {
 public:
  virtual ~ExcerptWriter() = default;
  // Appends the source lines under a declaration finding, if any.
  virtual void write(std::string* out, const Finding& finding) = 0;
};

void console_listing(std::string* out, const FindingList& findings, const ReportContext& context,
                     bool no_colors, ExcerptWriter* excerpts);

// The same listing handed to `write` a piece at a time, so that a long one
// is never held whole; the findings' lines are formatted in parts, side by
// side on the context's pool when there are no excerpts (their writer
// keeps a cache of the files read). Stops at the first piece that `write`
// refuses, and returns false.
bool write_console_listing(const FindingList& findings, const ReportContext& context, bool no_colors,
                           ExcerptWriter* excerpts, const std::function<bool(std::string_view)>& write);

}  // namespace vrn
