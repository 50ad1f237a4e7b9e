// The texts of the four console reporters: "console", "console-full", "ai"
// and "xcode". Each reporter builds its whole text and writes it to
// standard output at once; the text functions are public for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "reporter/reporter.h"

namespace vrn {

namespace fs = std::filesystem;

// Prints a console reporter's whole text. A standard output that cannot
// take it (its reader has gone) fails the reporter with an I/O error, so
// the run says so in its exit code; the file reporters still run.
ReportResult print_console_text(std::string_view text);

// The line of one finding, and its reasons line when it has reasons.
void console_finding_line(std::string* out, const Finding& finding, bool no_colors);

// The closing lines: totals, unparsed files and the time taken.
void console_summary(std::string* out, size_t finding_count, const ReportContext& context, bool no_colors);

// The grouped listing of "console".
std::string console_text(const FindingList& findings, const ReportContext& context, bool no_colors);

// "console" with an excerpt of the source under every declaration finding.
std::string console_full_text(const FindingList& findings, const ReportContext& context, bool no_colors);

// Excerpt lines longer than this many bytes are cut (at a character
// boundary) and end in "...".
inline constexpr size_t kExcerptLineLimit = 300;

// The file an excerpt is read from: the path itself when it names a regular
// file, else the first root joined with it that does.
std::optional<fs::path> resolve_source_path(std::string_view path, std::span<const fs::path> roots);

inline constexpr size_t kAiLimit = 200;

// The compact listing of "ai", at most `limit` finding lines.
std::string ai_text(const FindingList& findings, const Summary& summary, size_t limit = kAiLimit);

// One compiler-style diagnostic line per finding.
std::string xcode_text(const FindingList& findings);

}  // namespace vrn
