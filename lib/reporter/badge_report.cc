// "badge": a flat SVG badge "dead code: N" for a README or a dashboard.
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

// The badge is built from the count alone. The label box is fixed at 64 pixels, so only the
// value's box and the total width vary with the count.
std::string badge_svg(size_t finding_count) {
  constexpr std::string_view kLabel = "dead code";
  std::string value = finding_count == 0 ? "none" : std::to_string(finding_count);
  // Zero takes #4c1, 1 to 10 take #dfb317, and 11 or more take #e05d44.
  std::string_view colour = finding_count == 0 ? "#4c1" : finding_count <= 10 ? "#dfb317" : "#e05d44";
  // Widths at 7 pixels a character: the label's box is fixed, the value's
  // grows with its text.
  const size_t n = value.size();
  // For 3 findings, n is 1: total 81, value box 17 wide, centred at 64 + 8 = 72. For none, n is 4:
  // total 102, box 38 wide, centred at 83.
  const std::string total = std::to_string(7 * n + 74);
  const std::string value_width = std::to_string(7 * n + 10);
  const std::string value_centre = std::to_string(64 + (7 * n + 10) / 2);
  // Each text is escaped once and reused in the aria-label, the title and both text layers.
  const std::string label = escape_xml(kLabel);
  const std::string shown = escape_xml(value);

  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + total + "\" height=\"20\" role=\"img\" aria-label=\"" +
         label + ": " + shown + "\">\n";
  out += "  <title>" + label + ": " + shown + "</title>\n";
  out +=
      "  <linearGradient id=\"s\" x2=\"0\" y2=\"100%\"><stop offset=\"0\" stop-color=\"#bbb\" stop-opacity=\".1\"/>"
      "<stop offset=\"1\" stop-opacity=\".1\"/></linearGradient>\n";
  // The clip rounds the corners of everything drawn in the group below, including the gradient
  // laid across the whole width.
  out += "  <clipPath id=\"r\"><rect width=\"" + total + "\" height=\"20\" rx=\"3\" fill=\"#fff\"/></clipPath>\n";
  out += "  <g clip-path=\"url(#r)\">\n";
  out += "    <rect width=\"64\" height=\"20\" fill=\"#555\"/>\n";
  out += "    <rect x=\"64\" width=\"" + value_width + "\" height=\"20\" fill=\"" + std::string(colour) + "\"/>\n";
  out += "    <rect width=\"" + total + "\" height=\"20\" fill=\"url(#s)\"/>\n";
  out += "  </g>\n";
  out +=
      "  <g fill=\"#fff\" text-anchor=\"middle\" font-family=\"Verdana,Geneva,DejaVu Sans,sans-serif\" "
      "font-size=\"11\">\n";
  // Each text is drawn twice: a faint dark copy one pixel lower, then the white text over it,
  // centred on its box.
  out += "    <text x=\"32\" y=\"15\" fill=\"#010101\" fill-opacity=\".3\">" + label + "</text>\n";
  out += "    <text x=\"32\" y=\"14\">" + label + "</text>\n";
  out += "    <text x=\"" + value_centre + "\" y=\"15\" fill=\"#010101\" fill-opacity=\".3\">" + shown + "</text>\n";
  out += "    <text x=\"" + value_centre + "\" y=\"14\">" + shown + "</text>\n";
  out += "  </g>\n";
  out += "</svg>\n";
  return out;
}

constinit const ReportFile kBadgeFile = {
    "badge", "velko-badge.svg", "Dead code badge",
    [](const FindingList& findings, const ReportContext&, std::string_view, const TextSink& sink) {
      // Nothing but the findings' count reaches the badge; context and the third argument go
      // unused.
      return sink(badge_svg(findings.size()));
    }};

}  // namespace vrn
