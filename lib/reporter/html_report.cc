// "html": one self-contained page (inline stylesheet, no scripts, nothing
// fetched) with summary cards and one table per category, readable in
// light and dark colour schemes.
#include "reporter/common.h"
#include "reporter/escape.h"
#include "reporter/file_reports.h"
#include "reporter/report_file.h"
#include "reporter/reporter.h"
#include "reporter/writers.h"

namespace vrn {

namespace {

// One line of CSS, a rule per line here.
constexpr std::string_view kStylesheet =
    ":root{color-scheme:light dark;--bg:#fbfbfa;--fg:#1c1b19;--muted:#6b6862;--line:#e5e2dc;--card:#fff;"
    "--accent:#b4532a}"
    "@media(prefers-color-scheme:dark){:root{--bg:#191817;--fg:#eceae6;--muted:#9a958c;--line:#33312e;"
    "--card:#211f1d;--accent:#e08a5f}}"
    "*{box-sizing:border-box}"
    "body{margin:0;background:var(--bg);color:var(--fg);"
    "font:14px/1.6 ui-sans-serif,system-ui,-apple-system,'Segoe UI',sans-serif}"
    "main{max-width:1080px;margin:0 auto;padding:32px 20px 64px}"
    "h1{font-size:28px;margin:0 0 4px;letter-spacing:-.02em}"
    "h2{font-size:17px;margin:36px 0 12px;display:flex;align-items:baseline;gap:8px}"
    ".count{font-size:12px;font-weight:500;color:var(--muted);background:var(--card);border:1px solid var(--line);"
    "border-radius:999px;padding:1px 8px}"
    ".sub{color:var(--muted);margin:0}"
    ".cards{display:grid;grid-template-columns:repeat(auto-fit,minmax(150px,1fr));gap:12px;margin:24px 0}"
    ".card{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:14px 16px}"
    ".card .value{font-size:24px;font-weight:600;letter-spacing:-.02em}"
    ".card .label{color:var(--muted);font-size:12px;text-transform:uppercase;letter-spacing:.06em}"
    ".card.warn .value{color:var(--accent)}"
    ".card.good .value{color:#3f8f4f}"
    "table{width:100%;border-collapse:collapse;background:var(--card);border:1px solid var(--line);"
    "border-radius:10px;overflow:hidden}"
    "th{text-align:left;font-size:11px;text-transform:uppercase;letter-spacing:.06em;color:var(--muted);"
    "font-weight:600;padding:10px 12px;border-bottom:1px solid var(--line)}"
    "td{padding:9px 12px;border-bottom:1px solid var(--line);vertical-align:top}"
    "tr:last-child td{border-bottom:0}"
    ".loc,.name{font-family:ui-monospace,SFMono-Regular,Menlo,monospace;font-size:12.5px}"
    ".num{text-align:right;color:var(--muted);font-variant-numeric:tabular-nums}"
    ".why{color:var(--muted);font-size:13px}"
    ".badge{display:inline-block;font-size:11px;font-weight:600;padding:2px 7px;border-radius:999px;"
    "border:1px solid var(--line)}"
    ".badge.certain{background:#b4532a1a;color:var(--accent);border-color:#b4532a55}"
    ".badge.high{background:#b4532a12;color:var(--accent)}"
    ".badge.medium{color:var(--muted)}"
    ".badge.low{color:var(--muted);opacity:.7}"
    ".empty{padding:28px;text-align:center;color:var(--muted);background:var(--card);border:1px solid var(--line);"
    "border-radius:10px}"
    "footer{margin-top:40px;color:var(--muted);font-size:12px}";

// The modifier picks the value colour: "warn" takes the accent and "good" the green from the
// stylesheet, while "plain" matches no rule and keeps the default text colour.
void append_card(std::string* out, std::string_view modifier, std::string_view value, std::string_view label) {
  *out += "<div class=\"card ";
  *out += modifier;
  *out += "\"><div class=\"value\">";
  *out += value;
  *out += "</div><div class=\"label\">";
  *out += label;
  *out += "</div></div>";
}

// "Parent.name", else "name → exportedAs", else the name; a dash for files.
std::string name_label(const Finding& f) {
  // A finding with no name, such as a whole file, shows an em dash in the Name column.
  if (f.name.empty()) return "\u2014";
  // A parent wins over an exported name, so a finding with both shows only "Parent.name".
  if (f.parent) return std::string(*f.parent).append(".").append(f.name);
  if (f.exported_as) return std::string(f.name).append(" \u2192 ").append(*f.exported_as);
  return std::string(f.name);
}

// Writes the five cells in the order of the table head: location, name, lines, confidence and
// reasons. Text taken from the finding goes through escape_xml; the numbers need no escaping. The
// badge's class is the word confidence_level returns, styled by the certain, high, medium and low
// badge rules.
void append_row(std::string* out, const Finding& f) {
  *out += "<tr><td class=\"loc\">";
  *out += escape_xml(location_text(f));
  *out += "</td><td class=\"name\">";
  *out += escape_xml(name_label(f));
  *out += "</td><td class=\"num\">";
  *out += std::to_string(f.lines);
  *out += "</td><td><span class=\"badge ";
  *out += confidence_level(f.confidence);
  *out += "\">";
  *out += std::to_string(f.confidence);
  *out += "%</span></td><td class=\"why\">";
  *out += escape_xml(reasons_text(f));
  *out += "</td></tr>";
}

}  // namespace

// Builds the page piece by piece in one buffer and hands each piece to the sink, returning false
// the moment the sink refuses, which leaves the output cut short. The head, cards and first
// category heading go out together; each category's rows are then streamed in parts, and a table's
// closing tags wait in the buffer to lead the next heading or the footer.
bool write_html_report(const FindingList& findings, const Summary& s, std::string_view version, WorkerPool* pool,
                       const TextSink& sink) {
  std::string out = "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  out += "<title>Dead code report</title><style>";
  out += kStylesheet;
  out += "</style></head><body><main>";

  out += "<header><h1>Dead code</h1><p class=\"sub\">";
  // Only the detection date is text here; the three counts are numbers.
  out += std::to_string(s.files) + " files \u00b7 " + std::to_string(s.symbols) + " declarations \u00b7 " +
         std::to_string(s.entry_points) + " entry points \u00b7 " + escape_xml(s.detection_date);
  out += "</p></header>\n<section class=\"cards\">\n  ";
  // The findings card turns green only for an empty report.
  append_card(&out, findings.empty() ? "good" : "warn", std::to_string(findings.size()), "findings");
  append_card(&out, "plain", std::to_string(s.dead_lines), "dead lines");
  append_card(&out, "plain", format_fixed(s.percentage, 1) + "%", "of codebase");
  append_card(&out, "plain", std::to_string(unreached_files(s)), "unreached files");
  out += "\n</section>";

  // With no findings a single note stands in for all the tables.
  if (findings.empty()) out += "<section class=\"empty\"><p>No dead code found.</p></section>";
  // Named from the pair: clang 14 lambdas cannot capture a structured binding.
  for (const auto& category_group : group_by_category(findings, pool)) {
    const Category category = category_group.first;
    const FindingGroup& group = category_group.second;
    out += "<section><h2>";
    out += escape_xml(category_title(category));
    out += " <span class=\"count\">";
    out += std::to_string(group.size());
    out += "</span></h2><table><thead><tr><th>Location</th><th>Name</th><th>Lines</th><th>Confidence</th>"
           "<th>Why not certain</th></tr></thead><tbody>";
    // Flushes everything buffered so far before the rows, so each table's rows follow its own head
    // in the output.
    if (!sink(out)) return false;
    // The finding's index is not needed for a row.
    auto row = [&](std::string* text, const Finding& f, size_t) { append_row(text, f); };
    // Streams this group's rows through the same sink; a refusal ends the page here.
    if (!write_finding_parts(pool, findings, group, group.size(), row, sink, Messages::Skipped)) return false;
    // Assignment, not append: the buffer's earlier content has already been sent, so it restarts
    // with this table's closing tags.
    out = "</tbody></table></section>";
  }

  // The version is escaped, so characters such as "<" or "&" in it cannot break the footer markup.
  out += "<footer>Generated by velko ";
  out += escape_xml(version);
  out += "</footer></main></body></html>\n";
  // This last call carries the footer together with the last table's closing tags or the empty
  // note.
  return sink(out);
}

// Runs the writer without a pool and returns, as one string, the pieces collect_text gathers from
// the sink.
std::string html_report_text(const FindingList& findings, const Summary& s, std::string_view version) {
  return collect_text([&](const TextSink& sink) { return write_html_report(findings, s, version, nullptr, sink); });
}

// Registers the "html" format with its default file name and the label the "saved to" line uses;
// the adapter takes the summary and pool from the report context.
constinit const ReportFile kHtmlFile = {
    "html", "velko-report.html", "Dead code HTML",
    [](const FindingList& findings, const ReportContext& context, std::string_view version,
       const TextSink& sink) { return write_html_report(findings, context.summary, version, context.pool, sink); }};

}  // namespace vrn
