/*
 * Helpers shared by the report formats. They turn confidences into words, render reasons and
 * locations, clamp line numbers, format decimals, group findings and build fingerprints. Grouping
 * works on indices into the FindingList, never copies of findings. group_by_category is a two-pass
 * counting sort that can spread both passes over a WorkerPool, and group_by_path is a stable sort
 * by path. parse_category normalises a user's spelling to kebab case before matching it against
 * five words.
 */
#include "reporter/common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "finder/pool_parts.h"
#include "support/unicode.h"

namespace vrn {

std::string_view confidence_level(uint8_t confidence) {
  if (confidence >= 90) return "certain";
  if (confidence >= 75) return "high";
  if (confidence >= 50) return "medium";
  return "low";
}

// The separator goes before every reason but the first. A finding with no reasons leaves `out` as
// it was.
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
  // Columns are stored from 0. The cast makes the +1 happen in 64 bits.
  append_decimal(out, static_cast<uint64_t>(finding.start.column) + 1);
}

std::string location_text(const Finding& finding) {
  std::string out(finding.path);
  append_line_column(&out, finding);
  return out;
}

// A line of 0 is read as 1.
uint32_t first_line(const Finding& finding) { return finding.start.line == 0 ? 1 : finding.start.line; }

uint32_t last_line(const Finding& finding) {
  // The max keeps the last line from falling before the first: start 5 with end 0 gives 5.
  uint32_t last = std::max(finding.start.line, finding.end.line);
  return last == 0 ? 1 : last;
}

std::string_view severity_word(uint8_t confidence) {
  if (confidence >= 90) return "error";
  if (confidence >= 60) return "warning";
  return "note";
}

std::string format_fixed(double value, int decimals) {
  // Sized first: -1e300 has 301 digits before the point, and format_apart
  // may ask for a thousand after it.
  const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  // A negative count from snprintf (an encoding failure) leaves the string empty.
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  // The size plus one lets snprintf write its terminating NUL into the string's own trailing
  // terminator slot.
  std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
  return out;
}

std::pair<std::string, std::string> format_apart(double a, double b) {
  // A double's fraction ends within 1074 decimal places, so two different
  // values read differently by then.
  constexpr int kExact = 1074;
  // With 10.0 against 9.99, one decimal gives "10.0" twice, and two decimals give "10.00" and
  // "9.99", which are returned.
  for (int decimals = 1; decimals <= kExact; ++decimals) {
    std::string x = format_fixed(a, decimals);
    std::string y = format_fixed(b, decimals);
    if (x != y) return {std::move(x), std::move(y)};
    // Equal values, or two NaNs, can never differ, so the loop stops after the first round instead
    // of trying 1074 widths.
    if (a == b || (std::isnan(a) && std::isnan(b))) break;  // no digit tells them apart
  }
  // This is reached by equal values and NaN pairs, which end up with one decimal.
  return {format_fixed(a, 1), format_fixed(b, 1)};
}

std::string summary_headline(const Summary& s) {
  return std::to_string(total_findings(s)) + " findings across " + std::to_string(s.files) + " files (" +
         format_fixed(s.percentage, 1) + "% of " + std::to_string(s.total_lines) + " lines)";
}

// The first pass caches each finding's category and counts categories per part. The starts are
// then laid out. The second pass places indices, so the findings are read only once.
std::vector<std::pair<Category, FindingGroup>> group_by_category(const FindingList& findings, WorkerPool* pool) {
  // Read in parts side by side, then each part's indices placed from its
  // own start in every group: read one after another, a million findings
  // held up the console listing's threads for a tenth of its time.
  constexpr size_t kPerPart = size_t{1} << 16;
  using Counts = std::array<uint32_t, kCategoryCount>;
  const size_t count = findings.size();
  std::vector<Category> categories;
  resize_backed(&categories, count, pool);
  // Each part has its own counts array, so the parts write without sharing.
  std::vector<Counts> part_counts(part_count(pool, count, kPerPart));
  for_each_part(pool, count, kPerPart, [&](size_t part, size_t begin, size_t end) {
    Counts n{};
    for (size_t i = begin; i < end; ++i) {
      categories[i] = findings.brief(i).category;
      ++n[static_cast<size_t>(categories[i])];
    }
    part_counts[part] = n;
  });
  Counts total{};
  for (Counts& n : part_counts) {
    for (size_t c = 0; c < kCategoryCount; ++c) {
      const uint32_t in_part = n[c];
      // This is an exclusive running sum per category. If parts 0 and 1 hold 3 and 2 exports,
      // their starts are 0 and 3, and the total is 5.
      n[c] = total[c];  // the part's start in the group
      total[c] += in_part;
    }
  }
  FindingGroup groups[kCategoryCount];
  for (size_t c = 0; c < kCategoryCount; ++c) resize_backed(&groups[c], total[c], pool);
  for_each_part(pool, count, kPerPart, [&](size_t part, size_t begin, size_t end) {
    Counts at = part_counts[part];
    for (size_t i = begin; i < end; ++i) {
      const auto c = static_cast<size_t>(categories[i]);
      // Each part fills only its own slice of every group, so parts run side by side without
      // locks. Each slice's order is that part's input order, so the groups come out in input
      // order.
      groups[c][at[c]++] = static_cast<uint32_t>(i);
    }
  });
  std::vector<std::pair<Category, FindingGroup>> out;
  // Groups follow kAllCategories order, and empty groups are dropped.
  for (Category c : kAllCategories) {
    FindingGroup& group = groups[static_cast<size_t>(c)];
    if (!group.empty()) out.emplace_back(c, std::move(group));
  }
  return out;
}

std::vector<std::pair<std::string_view, FindingGroup>> group_by_path(const FindingList& findings) {
  // Paths are fetched once so the sort's comparisons do not call brief() again.
  std::vector<std::string_view> paths(findings.size());
  for (size_t i = 0; i < paths.size(); ++i) paths[i] = findings.brief(i).path;
  FindingGroup order(findings.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  // The stable sort keeps input order among equal paths. string_view compares bytes, so "src"
  // sorts before "src/a.ts".
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return paths[a] < paths[b]; });
  std::vector<std::pair<std::string_view, FindingGroup>> out;
  for (uint32_t i : order) {
    // A new group starts whenever the sorted path changes.
    if (out.empty() || out.back().first != paths[i]) out.emplace_back(paths[i], FindingGroup{});
    out.back().second.push_back(i);
  }
  return out;
}

std::string finding_fingerprint(const Finding& finding) {
  std::string out;
  append_finding_fingerprint(&out, finding);
  return out;
}

void append_finding_fingerprint(std::string* out, const Finding& finding) {
  out->append(category_key(finding.category));
  out->push_back(':');
  out->append(finding.path);
  out->push_back(':');
  // Without a parent the two colons stay adjacent, as in "unused-file:src/a.ts::-".
  if (finding.parent) out->append(*finding.parent);
  out->push_back(':');
  out->append(finding.name.empty() ? std::string_view("-") : std::string_view(finding.name));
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

uint32_t graph_files(const Summary& summary) {
  // Both subtractions clamp at 0 instead of wrapping when the subtracted count is larger.
  return summary.files > summary.rust_files ? summary.files - summary.rust_files : 0;
}

uint32_t unreached_files(const Summary& summary) {
  const uint32_t files = graph_files(summary);
  return files > summary.reachable_files ? files - summary.reachable_files : 0;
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
    // A run of separators such as "--" or "_ " yields a single '-'. A leading separator yields
    // none, because `out` is still empty.
    if (c == ' ' || c == '-' || c == '_') {
      if (!out.empty() && out.back() != '-') out += '-';
      after_word_char = false;
    } else if (c >= 'A' && c <= 'Z') {
      // "UnusedFile" becomes "unused-file". "MEMBER" stays one word, because a capital clears
      // after_word_char. Digits set it, so "Unused2File" gives "unused2-file".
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
  // The "unused-" prefix is optional, and one trailing 's' is dropped. "Unused_Exports" becomes
  // "unused-exports", then "exports", then "export". "filess" only becomes "files", which matches
  // nothing.
  if (rest.starts_with("unused-")) rest.remove_prefix(7);
  if (rest.ends_with('s')) rest.remove_suffix(1);
  for (const auto& w : kWords) {
    if (rest == w.word) return w.category;
  }
  // The message quotes the whole normalised name, not the stripped rest.
  if (err) {
    *err = "unknown category '" + name +
           "': expected one of unused-file, unused-export, unused-symbol, unused-import, unused-member";
  }
  return std::nullopt;
}

}  // namespace vrn
