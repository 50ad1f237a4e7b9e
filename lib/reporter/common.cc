#include "reporter/common.h"

#include <algorithm>
#include <cstdio>

#include "support/unicode.h"

namespace vrn {

std::string_view confidence_level(uint8_t confidence) {
  if (confidence >= 90) return "certain";
  if (confidence >= 75) return "high";
  if (confidence >= 50) return "medium";
  return "low";
}

void append_reasons(std::string* out, const Finding& finding) {
  bool first = true;
  for (Reason r : finding.reasons) {
    if (!first) out->append("; ");
    out->append(reason_text(r));
    first = false;
  }
}

std::string reasons_text(const Finding& finding) {
  std::string out;
  append_reasons(&out, finding);
  return out;
}

void append_line_column(std::string* out, const Finding& finding) {
  out->push_back(':');
  append_decimal(out, finding.start.line);
  out->push_back(':');
  append_decimal(out, static_cast<uint64_t>(finding.start.column) + 1);
}

std::string location_text(const Finding& finding) {
  std::string out(finding.path);
  append_line_column(&out, finding);
  return out;
}

uint32_t first_line(const Finding& finding) { return finding.start.line == 0 ? 1 : finding.start.line; }

uint32_t last_line(const Finding& finding) {
  uint32_t last = std::max(finding.start.line, finding.end.line);
  return last == 0 ? 1 : last;
}

std::string_view severity_word(uint8_t confidence) {
  if (confidence >= 90) return "error";
  if (confidence >= 60) return "warning";
  return "note";
}

std::string format_fixed(double value, int decimals) {
  char buf[512];  // room for the widest double printed in full
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string summary_headline(const Summary& s) {
  return std::to_string(total_findings(s)) + " findings across " + std::to_string(s.files) + " files (" +
         format_fixed(s.percentage, 1) + "% of " + std::to_string(s.total_lines) + " lines)";
}

std::vector<std::pair<Category, FindingGroup>> group_by_category(const FindingList& findings) {
  FindingGroup groups[kCategoryCount];
  for (size_t i = 0; i < findings.size(); ++i) {
    groups[static_cast<size_t>(findings.brief(i).category)].push_back(static_cast<uint32_t>(i));
  }
  std::vector<std::pair<Category, FindingGroup>> out;
  for (Category c : kAllCategories) {
    FindingGroup& group = groups[static_cast<size_t>(c)];
    if (!group.empty()) out.emplace_back(c, std::move(group));
  }
  return out;
}

std::vector<std::pair<std::string_view, FindingGroup>> group_by_path(const FindingList& findings) {
  std::vector<std::string_view> paths(findings.size());
  for (size_t i = 0; i < paths.size(); ++i) paths[i] = findings.brief(i).path;
  FindingGroup order(findings.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return paths[a] < paths[b]; });
  std::vector<std::pair<std::string_view, FindingGroup>> out;
  for (uint32_t i : order) {
    if (out.empty() || out.back().first != paths[i]) out.emplace_back(paths[i], FindingGroup{});
    out.back().second.push_back(i);
  }
  return out;
}

std::string finding_fingerprint(const Finding& finding) {
  std::string out(category_key(finding.category));
  out += ':';
  out += finding.path;
  out += ':';
  if (finding.parent) out += *finding.parent;
  out += ':';
  out += finding.name.empty() ? std::string_view("-") : std::string_view(finding.name);
  return out;
}

uint32_t total_findings(const Summary& summary) {
  uint32_t total = 0;
  for (const CategoryCount& c : summary.by_category) total += c.count;
  return total;
}

uint32_t category_count(const Summary& summary, Category category) {
  for (const CategoryCount& c : summary.by_category) {
    if (c.category == category) return c.count;
  }
  return 0;
}

namespace {

bool is_ascii_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Kebab case, character by character: separators collapse into one '-'
// (none at the start), and a capital after a lower-case letter or digit
// starts a new word.
std::string kebab_case(std::string_view text) {
  std::string out;
  bool after_word_char = false;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') {
      if (!out.empty() && out.back() != '-') out += '-';
      after_word_char = false;
    } else if (c >= 'A' && c <= 'Z') {
      if (after_word_char) out += '-';
      out += static_cast<char>(c - 'A' + 'a');
      after_word_char = false;
    } else {
      out += c;
      after_word_char = is_ascii_lower_or_digit(c);
    }
  }
  return out;
}

}  // namespace

std::optional<Category> parse_category(std::string_view text, std::string* err) {
  std::string name = kebab_case(trim_unicode(text));
  static constexpr struct {
    std::string_view word;
    Category category;
  } kWords[] = {
      {"file", Category::UnusedFile},     {"export", Category::UnusedExport}, {"symbol", Category::UnusedSymbol},
      {"import", Category::UnusedImport}, {"member", Category::UnusedMember},
  };
  std::string_view rest = name;
  if (rest.starts_with("unused-")) rest.remove_prefix(7);
  if (rest.ends_with('s')) rest.remove_suffix(1);
  for (const auto& w : kWords) {
    if (rest == w.word) return w.category;
  }
  if (err) {
    *err = "unknown category '" + name +
           "': expected one of unused-file, unused-export, unused-symbol, unused-import, unused-member";
  }
  return std::nullopt;
}

}  // namespace vrn
