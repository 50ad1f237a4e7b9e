// What a report is made of: findings with their categories, reasons and
// kinds, and the run's summary.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/line_index.h"
#include "support/optional_name.h"

namespace vrn {

enum class Category : uint8_t {
  UnusedFile = 0,
  UnusedExport = 1,
  UnusedSymbol = 2,
  UnusedImport = 3,
  UnusedMember = 4,
};
inline constexpr size_t kCategoryCount = 5;
inline constexpr std::array<Category, kCategoryCount> kAllCategories = {
    Category::UnusedFile, Category::UnusedExport, Category::UnusedSymbol, Category::UnusedImport,
    Category::UnusedMember};
// Reported when no category was chosen: all but unused-member.
inline constexpr std::array<Category, 4> kDefaultCategories = {Category::UnusedFile, Category::UnusedExport,
                                                               Category::UnusedSymbol, Category::UnusedImport};

std::string_view category_key(Category c);          // "unused-file"
std::string_view category_title(Category c);        // "Unused files"
std::string_view category_description(Category c);  // the SARIF rule text

// Why a finding might be wrong; each lowers the confidence by its weight.
enum class Reason : uint8_t {
  DynamicAccess = 0,
  NameAppearsInString = 1,
  Decorated = 2,
  PackageSurface = 3,
  PublicApi = 4,
  Overrides = 5,
  Abstract = 6,
  UsedOnlyByTests = 7,
  InTestFile = 8,
  UnparsedModule = 9,
  AmbiguousName = 10,
  WildcardReExport = 11,
  NameReadAsAttribute = 12,
  PathAppearsInString = 13,
};
inline constexpr size_t kReasonCount = 14;

std::string_view reason_key(Reason r);   // "dynamic-access"
std::string_view reason_text(Reason r);  // "file resolves names at runtime"
uint8_t reason_weight(Reason r);

// The kind of a declaration. 255 marks a file finding.
enum class SymbolKind : uint8_t {
  Function = 0,
  Class = 1,
  Method = 2,
  Property = 3,
  Interface = 4,
  TypeAlias = 5,
  Enum = 6,
  EnumMember = 7,
  Variable = 8,
  Import = 9,
  ReExport = 10,
  None = 255,
};

std::string_view symbol_kind_name(SymbolKind k);  // "typeAlias"; empty for None
std::string_view symbol_kind_word(SymbolKind k);  // "type"; empty for None

// The reasons of one finding, held in place. A finding raises each reason
// at most once, so there is always room for all of them.
class ReasonList {
 public:
  ReasonList() = default;
  ReasonList(std::initializer_list<Reason> reasons) {
    for (Reason r : reasons) push_back(r);
  }
  ReasonList(const std::vector<Reason>& reasons) {
    for (Reason r : reasons) push_back(r);
  }

  void push_back(Reason r) {
    if (size_ < items_.size()) items_[size_++] = r;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Reason* begin() const { return items_.data(); }
  const Reason* end() const { return items_.data() + size_; }
  Reason operator[](size_t i) const { return items_[i]; }

  friend bool operator==(const ReasonList& a, const ReasonList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::array<Reason, kReasonCount> items_{};
  uint8_t size_ = 0;
};

// A run may find millions of findings: their path, names and language are
// views of text the run keeps (the files' paths, the records' names), or of
// a FindingTexts when nothing else holds them; so is the message, or it
// views the text of the FindingPart the finding was made into.
struct Finding {
  std::string_view path;               // the file's relative path
  std::string_view name;               // empty for a file finding
  std::string_view language;           // "js", "python" or "rust"
  std::string_view message;
  OptionalName exported_as;  // only when it differs from name
  OptionalName parent;       // class or enum of a member
  Position start;
  Position end;
  uint32_t lines = 0;
  ReasonList reasons;  // heaviest first
  Category category = Category::UnusedFile;
  SymbolKind symbol_kind = SymbolKind::None;
  uint8_t confidence = 0;  // 0 to 100
};

// Texts that findings view when no record of the run holds them. A text
// keeps its place as more are added and when the whole moves.
class FindingTexts {
 public:
  std::string_view keep(std::string text) { return texts_.emplace_back(std::move(text)); }
  // Takes over a block of texts; its bytes never move.
  void adopt(std::unique_ptr<char[]> block) { blocks_.push_back(std::move(block)); }

 private:
  std::deque<std::string> texts_;
  std::vector<std::unique_ptr<char[]>> blocks_;
};

struct CategoryCount {
  Category category = Category::UnusedFile;
  uint32_t count = 0;
  uint32_t lines = 0;
};

struct Summary {
  uint32_t files = 0;       // rust_files included
  uint32_t rust_files = 0;  // Rust sources counted for their lines: never in the graph, reached or not
  uint32_t unparsed = 0;
  std::vector<std::string> unparsed_files;
  uint32_t reachable_files = 0;
  uint32_t symbols = 0;
  uint32_t entry_points = 0;
  std::vector<CategoryCount> by_category;  // ascending category, no zero counts
  uint32_t dead_lines = 0;                 // at most total_lines
  uint32_t total_lines = 0;
  double percentage = 0.0;                 // dead_lines / total_lines * 100
  std::string detection_date;              // "2026-03-04T05:06:07.089Z"
};

}  // namespace vrn
