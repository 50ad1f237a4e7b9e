/*
 * Renders findings for a terminal: a heading per category, one line per finding, then a summary
 * with counts, unparsed files and elapsed time. LineWriter builds each finding's line in room
 * reserved up front from line_most's bound. write_console_listing hands text to a callback piece
 * by piece: the in-memory listing appends the pieces to a string, and ConsoleReporter sends them
 * to stdout. Colours are added through paint or LineWriter::painted unless no_colors is set.
 */
#include "reporter/console.h"

#include <charconv>
#include <cstring>

#include "reporter/common.h"
#include "reporter/console_listing.h"
#include "reporter/escape.h"
#include "reporter/style.h"
#include "reporter/text_parts.h"

namespace vrn {

namespace {

// The longest text a finding's line makes besides its kind, names, path
// and reasons: the dashes, spaces and words, four numbers and five
// painted pieces (under 150 bytes).
constexpr size_t kLineFixedMost = 256;

// Writes one finding's text through a pointer into room made for the most
// it can take, rather than one string append, with its bounds check and
// call, for each of a line's twenty-odd pieces.
class LineWriter {
 public:
  // The string is grown once, and at_ points into it. Nothing else may touch `out` while the
  // writer lives, since growing it could move the buffer.
  LineWriter(std::string* out, size_t most) : out_(out) {
    const size_t start = out->size();
    out->resize(start + most);
    at_ = out->data() + start;
  }
  // A copy would shrink the same string a second time from a stale pointer.
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  // Gives back the room that was not taken.
  ~LineWriter() { out_->resize(static_cast<size_t>(at_ - out_->data())); }

  // There is no bounds check: every put relies on line_most having reserved enough room.
  void put(char c) { *at_++ = c; }
  void put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void put_visible(std::string_view text) { at_ = write_visible(at_, text); }
  // Twenty bytes hold any 64-bit decimal.
  void put_decimal(uint64_t value) { at_ = std::to_chars(at_, at_ + 20, value).ptr; }

  template <typename Put>
  void painted(Style style, bool no_colors, const Put& put_text) {
    if (!no_colors) put(style_start(style));
    put_text();
    if (!no_colors) put(style_end(style));
  }

 private:
  std::string* out_;
  char* at_ = nullptr;
};

// Names may grow when made visible, so their length is scaled by kVisibleGrowth. Kind and reason
// words are written as they are, plus 2 per reason for "; ". A finding with an 8-byte path and a
// 1-byte name reserves 256 + 9 × kVisibleGrowth plus its words.
size_t line_most(const Finding& finding) {
  size_t names = finding.path.size() + finding.name.size();
  if (finding.parent) names += finding.parent->size();
  if (finding.exported_as) names += finding.exported_as->size();
  size_t words = symbol_kind_word(finding.symbol_kind).size();
  for (Reason r : finding.reasons) words += reason_text(r).size() + 2;
  return kLineFixedMost + kVisibleGrowth * names + words;
}

}  // namespace

void console_finding_line(std::string* out, const Finding& finding, bool no_colors) {
  // Each piece is made visible on its own, as the text joined from them
  // would be, since they are joined by plain ASCII.
  LineWriter w(out, line_most(finding));
  w.put(" - ");
  std::string_view kind = symbol_kind_word(finding.symbol_kind);
  if (!kind.empty()) {
    w.put(kind);
    w.put(' ');
  }
  // A nameless finding shows just its path, with no line or column.
  if (finding.name.empty()) {
    w.painted(Style::BoldGreen, no_colors, [&] { w.put_visible(finding.path); });
  } else {
    w.painted(Style::Grey, no_colors, [&] {
      w.put_visible(finding.path);
      w.put(':');
      w.put_decimal(finding.start.line);
      w.put(':');
      // The column is shown from 1, as in location_text.
      w.put_decimal(static_cast<uint64_t>(finding.start.column) + 1);
    });
    w.put(' ');
    w.painted(Style::BoldGreen, no_colors, [&] {
      // A parent takes priority, so exported_as is not shown for a member.
      if (finding.parent) {
        w.put_visible(*finding.parent);
        w.put('.');
        w.put_visible(finding.name);
      } else if (finding.exported_as) {
        w.put_visible(finding.name);
        w.put(" (exported as ");
        w.put_visible(*finding.exported_as);
        w.put(')');
      } else {
        w.put_visible(finding.name);
      }
    });
  }
  w.put("  ");
  // A confidence of 75 and above is red, 50 to 74 bold, and anything lower grey.
  Style confidence_style = finding.confidence >= 75 ? Style::Red
                           : finding.confidence >= 50 ? Style::Bold
                                                      : Style::Grey;
  w.painted(confidence_style, no_colors, [&] {
    w.put(confidence_level(finding.confidence));
    w.put(' ');
    w.put_decimal(finding.confidence);
    w.put('%');
  });
  w.put("  ");
  w.painted(Style::Grey, no_colors, [&] {
    w.put_decimal(finding.lines);
    w.put(" lines");
  });
  w.put('\n');
  if (!finding.reasons.empty()) {
    w.put("   ");
    w.painted(Style::Grey, no_colors, [&] {
      w.put("\u21b3 ");
      bool first = true;
      for (Reason r : finding.reasons) {
        if (!first) w.put("; ");
        w.put(reason_text(r));
        first = false;
      }
    });
    w.put('\n');
  }
}

void console_summary(std::string* out, size_t finding_count, const ReportContext& context, bool no_colors) {
  const Summary& s = context.summary;
  out->push_back('\n');
  if (finding_count > 0) {
    out->append("Found ");
    paint(out, Style::Bold, std::to_string(finding_count) + " dead code findings", no_colors);
    out->append(" in " + std::to_string(s.files) + " files (" + format_fixed(s.percentage, 1) + "% of " +
                std::to_string(s.total_lines) + " lines).\n");
  } else {
    paint(out, Style::Grey,
          "Analyzed " + std::to_string(s.files) + " files, " + std::to_string(s.symbols) + " declarations, " +
              std::to_string(s.entry_points) + " entry points.",
          no_colors);
    out->push_back('\n');
  }
  if (s.unparsed != 0) {
    paint(out, Style::Grey,
          std::to_string(s.unparsed) + " file(s) could not be parsed; their references are unknown:", no_colors);
    out->push_back('\n');
    constexpr size_t kShown = 10;
    // The listing shows at most 10 paths, then a count of the rest. The list comes from
    // unparsed_files, while the headline uses s.unparsed.
    for (size_t i = 0; i < s.unparsed_files.size() && i < kShown; ++i) {
      paint(out, Style::Grey, "   - " + visible(s.unparsed_files[i]), no_colors);
      out->push_back('\n');
    }
    if (s.unparsed_files.size() > kShown) {
      paint(out, Style::Grey,
            "   ... and " + std::to_string(s.unparsed_files.size() - kShown) + " more (see the JSON report)",
            no_colors);
      out->push_back('\n');
    }
  }
  // 0 s and 420,000,000 ns print "Done in 420ms". 2 s and 500,000,000 ns reach 2500 ms and print
  // "Done in 2.50s".
  uint64_t millis = context.elapsed.seconds * 1000 + context.elapsed.nanos / 1000000;
  std::string took;
  if (millis < 1000) {
    took = "Done in " + std::to_string(millis) + "ms";
  } else {
    double seconds = static_cast<double>(context.elapsed.seconds) + context.elapsed.nanos / 1e9;
    took = "Done in " + format_fixed(seconds, 2) + "s";
  }
  paint(out, Style::Grey, took, no_colors);
  out->push_back('\n');
}

void console_listing(std::string* out, const FindingList& findings, const ReportContext& context,
                     bool no_colors, ExcerptWriter* excerpts) {
  write_console_listing(findings, context, no_colors, excerpts, [&](std::string_view piece) {
    out->append(piece);
    return true;
  });
}

bool write_console_listing(const FindingList& findings, const ReportContext& context, bool no_colors,
                           ExcerptWriter* excerpts, const std::function<bool(std::string_view)>& write) {
  // Excerpts read source files through one cache, so they stay on this thread.
  WorkerPool* pool = excerpts ? nullptr : context.pool;
  std::string text;
  if (findings.empty()) {
    paint(&text, Style::Green, "No dead code found.", no_colors);
    text.push_back('\n');
  }
  // Named from the pair: clang 14 lambdas cannot capture a structured binding.
  for (const auto& category_group : group_by_category(findings, context.pool)) {
    const Category category = category_group.first;
    const FindingGroup& group = category_group.second;
    text.push_back('\n');
    paint(&text, Style::Bold, category_title(category), no_colors);
    text.push_back(' ');
    std::string count = "(";
    count += std::to_string(group.size());
    count += ')';
    paint(&text, Style::Grey, count, no_colors);
    text.push_back('\n');
    // Each heading is written before its group's lines so the output stays in order. A false from
    // `write` stops the listing at once.
    if (!write(text)) return false;
    text.clear();
    auto line = [&](std::string* out, const Finding& f, size_t) {
      console_finding_line(out, f, no_colors);
      if (excerpts && !f.name.empty()) excerpts->write(out, f);
    };
    if (!write_finding_parts(pool, findings, group, group.size(), line, write, Messages::Skipped)) return false;
  }
  // The summary always ends the listing, even when there are no findings.
  console_summary(&text, findings.size(), context, no_colors);
  return write(text);
}

ReportResult print_console_text(std::string_view text) {
  std::string err;
  if (!write_stdout(text, &err)) return ReporterError::io(err);
  return {};
}

std::string console_text(const FindingList& findings, const ReportContext& context, bool no_colors) {
  std::string out;
  // Without excerpts, lines may be built on the context's pool, and the whole listing is collected
  // into one string.
  console_listing(&out, findings, context, no_colors, nullptr);
  return out;
}

namespace {

class ConsoleReporter final : public Reporter {
 public:
  explicit ConsoleReporter(bool no_colors) : no_colors_(no_colors) {}
  ReportResult report(const FindingList& findings, const ReportContext& context, const fs::path&) override {
    std::string err;
    // Empty pieces skip the call to write_stdout. `err` holds the message of the first failed
    // write, which ends the listing.
    auto write = [&](std::string_view piece) { return piece.empty() || write_stdout(piece, &err); };
    if (!write_console_listing(findings, context, no_colors_, nullptr, write)) return ReporterError::io(err);
    return {};
  }
  std::string_view name() const override { return "console"; }

 private:
  bool no_colors_;
};

}  // namespace

std::unique_ptr<Reporter> make_console_reporter(const ReporterOptions& options) {
  return std::make_unique<ConsoleReporter>(options.no_colors);
}

}  // namespace vrn
