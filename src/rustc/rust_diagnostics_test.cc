/*
 * Tests for the reader that turns `cargo check --message-format=json` lines into dead-code
 * findings, plus its upward file search. Each test writes a small crate into a temporary TestTree,
 * builds compiler-message lines with `Msg`, `span` and `line`, and passes them to
 * `read_rust_diagnostics`. It then compares the results as one-line `dump` strings, so a single
 * expectation checks category, extent, kind, name, line count, confidence and reasons together.
 * The cases cover message shapes, line filtering, test targets, repeats, sort order, unreadable
 * sources, path resolution against manifests and scan roots, and captured real compiler output.
 */
#include "rustc/rust_diagnostics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "finder/test_tree.h"

namespace vrn {
namespace {

// One compiler message in the shape `cargo check --message-format=json`
// prints it; the fields are JSON text.
struct Msg {
  // Spliced into the JSON string unescaped, so it must already be valid JSON string content;
  // backticks pass through as they are.
  std::string message;
  // Both go into the primary span's `line_start`/`line_end` and `column_start`; findings count
  // columns from 0, so column 5 here shows as 4 in a dump.
  uint32_t line = 1;
  uint32_t column = 1;
  // JSON string content too: a backslash in the file name must be written doubled in JSON, which
  // is four backslashes in C++ source.
  std::string file = "src/lib.rs";
  // A whole JSON value; the tests swap in `null` or another lint's object to check that only
  // dead-code and unused-import codes are kept.
  std::string code = R"({"code":"dead_code","explanation":null})";
  // The target's `kind` array; a "test" entry is what makes the reader treat the message as coming
  // from a test target.
  std::string kind = R"(["lib"])";
  // A raw JSON value with its own quotes, so "null" gives a manifest-less message.
  std::string manifest = R"("Cargo.toml")";
  // The primary span's `expansion` value; anything other than null marks the span as coming from a
  // macro.
  std::string expansion = "null";
  std::string more_spans;  // appended after the primary span
  std::string spans;       // when set, all the spans in place of the above
};

// A span of src/grouped.rs as the compiler prints it, marking the
// characters [from, to) (from 1) of its line's text.
std::string span(uint32_t line, uint32_t column, std::string_view text, uint32_t from, uint32_t to,
                 bool primary = true, std::string_view expansion = "null") {
  // The span is single-line: `l` fills both `line_start` and `line_end`, and `column_end` = column
  // + to - from. For example, span(2, 5, "    a: u8,", 5, 6) gives columns 5..6 and highlights
  // only "a". Byte offsets are left at 0.
  const std::string l = std::to_string(line);
  return R"({"byte_end":0,"byte_start":0,"column_end":)" + std::to_string(column + to - from) +
         R"(,"column_start":)" + std::to_string(column) + R"(,"expansion":)" + std::string(expansion) +
         R"(,"file_name":"src/grouped.rs","is_primary":)" + (primary ? "true" : "false") +
         R"(,"label":null,"line_end":)" + l + R"(,"line_start":)" + l +
         R"(,"suggested_replacement":null,"suggestion_applicability":null,"text":[{"highlight_end":)" +
         std::to_string(to) + R"(,"highlight_start":)" + std::to_string(from) + R"(,"text":")" + std::string(text) +
         R"("}]})";
}

// With no `spans` set, it writes one primary span whose text array is empty, followed by
// `more_spans`; otherwise `spans` replaces the whole list. The package, target name, edition and
// rendered text are fixed, since the reader takes only reason, manifest, target kind, message,
// spans and code from a line.
std::string line(const Msg& m) {
  std::string pos = std::to_string(m.line);
  return R"({"reason":"compiler-message","package_id":"path+file:///w#0.1.0","manifest_path":)" + m.manifest +
         R"(,"target":{"kind":)" + m.kind +
         R"(,"crate_types":["lib"],"name":"w","src_path":"src/lib.rs","edition":"2021","doc":true,"doctest":true,)"
         R"("test":true},"message":{"rendered":"warning: ...","$message_type":"diagnostic","children":[],)"
         R"("level":"warning","message":")" +
         m.message + R"(","spans":[)" +
         (m.spans.empty() ? R"({"byte_end":1,"byte_start":0,"column_end":2,"column_start":)" +
                                std::to_string(m.column) + R"(,"expansion":)" + m.expansion + R"(,"file_name":")" +
                                m.file + R"(","is_primary":true,"label":null,"line_end":)" + pos +
                                R"(,"line_start":)" + pos +
                                R"(,"suggested_replacement":null,"suggestion_applicability":null,"text":[]})" +
                                m.more_spans
                          : m.spans) +
         R"(],"code":)" + m.code + "}}";
}

// Format: category, path:startLine:startCol-endLine:endCol, kind name, item name, line count,
// confidence, then each reason key.
std::string dump(const Finding& f) {
  std::ostringstream out;
  out << category_key(f.category) << ' ' << f.path << ':' << f.start.line << ':' << f.start.column << '-'
      << f.end.line << ':' << f.end.column << ' ' << symbol_kind_name(f.symbol_kind) << ' ' << f.name << " lines "
      << f.lines << " conf " << int(f.confidence);
  for (Reason r : f.reasons) out << ' ' << reason_key(r);
  return out.str();
}

// Also asserts what every finding from this reader shares: language "rust", start offset 0, and
// neither `exported_as` nor `parent` set.
std::vector<std::string> dump(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    EXPECT_EQ(f.language, "rust");
    EXPECT_EQ(f.start.offset, 0u);
    EXPECT_FALSE(f.exported_as || f.parent);
    out.push_back(dump(f));
  }
  return out;
}

using Lines = std::vector<std::string>;

constexpr const char* kLib =
    "use std::collections::HashMap;\n"    // 1
    "use std::{fmt, io::{self, Read}};\n" // 2
    "\n"                                  // 3
    "fn dead() -> u32 {\n"                // 4
    "    let s = \"}\";\n"                // 5
    "    1\n"                             // 6
    "}\n"                                 // 7
    "\n"                                  // 8
    "struct Never;\n"                     // 9
    "\n"                                  // 10
    "pub struct Pt { x: u32 }\n"          // 11
    "impl Pt {\n"                         // 12
    "    fn new() -> Self {\n"            // 13
    "        Pt { x: 0 }\n"               // 14
    "    }\n"                             // 15
    "}\n"                                 // 16
    "enum E {\n"                          // 17
    "    A,\n"                            // 18
    "    B,\n"                            // 19
    "}\n";                                // 20

// Each test gets a fresh crate: a manifest, the library source and one integration-test file. The
// crate root serves as both the only scan root and the base.
class RustDiagnostics : public ::testing::Test {
 protected:
  RustDiagnostics() {
    crate_.write("Cargo.toml", "[package]\nname = \"w\"\n");
    crate_.write("src/lib.rs", kLib);
    crate_.write("tests/it.rs", "fn helper() {}\n");
  }
  // The findings' path and name view `texts_`, so it is a fixture member and lives as long as the
  // results a test compares.
  std::vector<Finding> read(const std::string& text, bool include_tests = false) {
    return read_rust_diagnostics(text, {crate_.root()}, crate_.root(), include_tests, &texts_);
  }
  Lines findings(const std::string& text, bool include_tests = false) { return dump(read(text, include_tests)); }

  TestTree crate_;
  FindingTexts texts_;
};

TEST_F(RustDiagnostics, MessagesTheCompilerPrints) {
  struct Case {
    Msg msg;
    const char* expected;  // nullptr: dropped
  } cases[] = {
      {{"unused import: `std::collections::HashMap`", 1, 5},
       "unused-import src/lib.rs:1:4-1:29 import HashMap lines 1 conf 100"},
      {{"unused import: `a::{b}`", 2, 11}, "unused-import src/lib.rs:2:10-2:13 import b lines 1 conf 100"},
      {{"unused import: `self`", 2, 21}, "unused-import src/lib.rs:2:20-2:24 import self lines 1 conf 100"},
      {{"unused imports: `fmt` and `Read`", 2, 11},
       "unused-import src/lib.rs:2:10-2:13 import fmt and Read lines 1 conf 100"},
      {{"unused import: `", 1, 5}, nullptr},
      {{"function `dead` is never used", 4, 4}, "unused-symbol src/lib.rs:4:3-7:0 function dead lines 4 conf 100"},
      {{"struct `Never` is never constructed", 9, 8},
       "unused-symbol src/lib.rs:9:7-9:12 class Never lines 1 conf 100"},
      {{"associated function `new` is never used", 13, 8},
       "unused-member src/lib.rs:13:7-15:4 method new lines 3 conf 100"},
      {{"variant `B` is never constructed", 19, 5},
       "unused-member src/lib.rs:19:4-19:5 enumMember B lines 1 conf 100"},
      {{"field `x` is never read", 11, 17}, "unused-member src/lib.rs:11:16-11:21 property x lines 1 conf 100"},
      {{"type alias `T` is never used", 9, 6}, "unused-symbol src/lib.rs:9:5-9:12 typeAlias T lines 1 conf 100"},
      // Two names and one span that does not show its item's: no pairing.
      {{"fields `a` and `b` are never read", 11, 17}, nullptr},
      {{"variants `A` and `B` are never constructed", 18, 5}, nullptr},
      {{"class `Never` is never used", 9, 8}, nullptr},   // not a word of the table
      {{"function `` is never used", 4, 4}, nullptr},     // no name
      {{"function ` is never used", 4, 4}, nullptr},      // the final backtick alone
      {{"function dead is never used", 4, 4}, nullptr},
      {{"unused variable: `s`", 5, 9}, nullptr},
      // Past the end of the file: the item ends where it starts.
      {{"function `gone` is never used", 99, 4}, "unused-symbol src/lib.rs:99:3-99:0 function gone lines 1 conf 100"},
      // Column 0 stays 0.
      {{"struct `Never` is never constructed", 9, 0},
       "unused-symbol src/lib.rs:9:0-9:12 class Never lines 1 conf 100"},
  };
  // Each case is read on its own, so a wrong result comes from that message alone; the message
  // text is printed on failure.
  for (const Case& c : cases) {
    Lines got = findings(line(c.msg));
    EXPECT_EQ(got, c.expected ? Lines{c.expected} : Lines{}) << c.msg.message;
  }
  // The compiler counts columns in characters: «y» is the 22nd, at byte 24
  // after three two-byte «é»; a field's scan starts there, past «x»'s ",".
  crate_.write("src/wide.rs", "struct P\u00e9\u00e9\u00e9 { x: u8, y: u8 }\n");
  // Column 22 counted in bytes would land inside the name instead of on "y"; the start 1:21 shows
  // that the column was taken in characters.
  EXPECT_EQ(findings(line({"field `y` is never read", 1, 22, "src/wide.rs"})),
            Lines{"unused-member src/wide.rs:1:21-1:28 property y lines 1 conf 100"});
}

// Grouped messages carry one primary span per item. Names listed in the message are paired with
// the primary spans in order. When there is no list ("multiple ...") or the counts differ, each
// span's own highlighted text supplies the name. A list the reader cannot parse ("or", an unknown
// word, an empty name) drops the whole message.
TEST_F(RustDiagnostics, MessagesNamingSeveralItems) {
  crate_.write("src/grouped.rs",
               "pub struct P {\n"     // 1
               "    a: u8,\n"         // 2
               "    pub b: u8,\n"     // 3
               "}\n"                  // 4
               "struct T(u8, u16);\n" // 5
               "pub struct S;\n"      // 6
               "impl S {\n"           // 7
               "    fn m1(&self) {}\n" // 8
               "    const K: u8 = 1;\n" // 9
               "    fn m2(&self) {\n"  // 10
               "    }\n"               // 11
               "}\n"                   // 12
               "enum E { A, B(u8) }\n"); // 13
  // Not primary: it points at the struct, not at an item, so it must not yield a finding or take a
  // name from the list.
  const std::string strukt = span(1, 12, "pub struct P {", 12, 13, false);
  const std::string a = span(2, 5, "    a: u8,", 5, 6), b = span(3, 9, "    pub b: u8,", 9, 10);
  const std::string t0 = span(5, 10, "struct T(u8, u16);", 10, 12), t1 = span(5, 14, "struct T(u8, u16);", 14, 17);
  const std::string m1 = span(8, 8, "    fn m1(&self) {}", 8, 10), k = span(9, 11, "    const K: u8 = 1;", 11, 12),
                    m2 = span(10, 8, "    fn m2(&self) {", 8, 10);
  const std::string va = span(13, 10, "enum E { A, B(u8) }", 10, 11), vb = span(13, 13, "enum E { A, B(u8) }", 13, 14);
  // The same field `a`, but primary and inside a macro expansion: only this item is dropped, and
  // `b` is still reported.
  const std::string in_macro = span(2, 5, "    a: u8,", 5, 6, true, R"({"macro_decl_name":"m!"})");
  // Each field's extent starts at its name, not at `pub`, and ends at its own comma: for example "
  // pub b: u8," gives 3:8-3:13.
  const Lines fields{"unused-member src/grouped.rs:2:4-2:9 property a lines 1 conf 100",
                     "unused-member src/grouped.rs:3:8-3:13 property b lines 1 conf 100"};
  // `m1` ends at its "}" on the same line, `K` at its ";", and `m2` at the closing brace on the
  // next line, so it spans 2 lines.
  const Lines members{"unused-member src/grouped.rs:8:7-8:18 method m1 lines 1 conf 100",
                      "unused-member src/grouped.rs:9:10-9:19 property K lines 1 conf 100",
                      "unused-member src/grouped.rs:10:7-11:4 method m2 lines 2 conf 100"};
  struct Case {
    const char* message;
    std::string spans;
    Lines expected;
  } cases[] = {
      {"fields `a` and `b` are never read", strukt + "," + a + "," + b, fields},
      {"multiple fields are never read", strukt + "," + a + "," + b, fields},
      // The list names the fields of a tuple struct, whose spans mark types.
      {"fields `0` and `1` are never read", t0 + "," + t1,
       {"unused-member src/grouped.rs:5:9-5:11 property 0 lines 1 conf 100",
        "unused-member src/grouped.rs:5:13-5:15 property 1 lines 1 conf 100"}},
      {"multiple fields are never read", t0 + "," + t1, {}},
      {"methods `m1` and `m2` are never used", m1 + "," + m2, {members[0], members[2]}},
      {"associated functions `m1` and `m2` are never used", m1 + "," + m2, {members[0], members[2]}},
      {"associated constants `K` and `K` are never used", k + "," + k,
       {"unused-member src/grouped.rs:9:10-9:19 property K lines 1 conf 100"}},
      {"associated items `m1`, `K`, and `m2` are never used", m1 + "," + k + "," + m2, members},
      {"multiple associated items are never used", m1 + "," + k + "," + m2, members},
      {"variants `A` and `B` are never constructed", va + "," + vb,
       {"unused-member src/grouped.rs:13:9-13:10 enumMember A lines 1 conf 100",
        "unused-member src/grouped.rs:13:12-13:16 enumMember B lines 1 conf 100"}},
      // A span inside a macro expansion costs its own item only.
      {"fields `a` and `b` are never read", in_macro + "," + b, {fields[1]}},
      // Three names for two spans: the spans' own text names them.
      {"fields `x`, `y`, and `z` are never read", a + "," + b, fields},
      {"fields `a` or `b` are never read", a + "," + b, {}},
      {"things `a` and `b` are never used", a + "," + b, {}},
      {"fields `a` and `` are never read", a + "," + b, {}},
  };
  for (const Case& c : cases) {
    Msg m{c.message};
    m.spans = c.spans;
    EXPECT_EQ(findings(line(m)), c.expected) << c.message;
  }
  // With "associated items", each item's kind comes from its own source line, so the middle item
  // reads as a property although the table gives Method for that word.
  Msg items{"associated items `m1`, `K`, and `m2` are never used"};
  items.spans = m1 + "," + k + "," + m2;
  std::vector<Finding> f = read(line(items));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].message, "property `K` in src/grouped.rs is never used (rustc `dead_code`)");
}

TEST_F(RustDiagnostics, FindingMessages) {
  std::vector<Finding> f = read(line({"unused import: `std::collections::HashMap`", 1, 5}) + "\n" +
                                line({"associated function `new` is never used", 13, 8}) + "\n" +
                                line({"struct `Never` is never constructed", 9, 8}));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].message, "src/lib.rs:1 imports `HashMap` and never uses it");
  EXPECT_EQ(f[1].message, "class `Never` in src/lib.rs is never used (rustc `dead_code`)");
  EXPECT_EQ(f[2].message, "method `new` in src/lib.rs is never used (rustc `dead_code`)");
}

// Each case feeds one line that should either give the single `dead` finding or nothing.
TEST_F(RustDiagnostics, FiltersLinesInOrder) {
  Msg dead{"function `dead` is never used", 4, 4};
  const std::string found = "unused-symbol src/lib.rs:4:3-7:0 function dead lines 4 conf 100";
  auto with_code = [&](const char* code) {
    Msg m = dead;
    m.code = code;
    return line(m);
  };
  Msg macro = dead;
  macro.expansion = R"({"span":{"file_name":"src/lib.rs","line_start":1},"macro_decl_name":"m!"})";
  macro.more_spans =
      R"(,{"column_start":4,"expansion":null,"file_name":"src/lib.rs","is_primary":true,"line_start":4})";
  Msg later_primary = dead;
  later_primary.more_spans = R"(,{"column_start":1,"expansion":{},"file_name":"x.rs","is_primary":true,"line_start":1})";
  std::string other_reason = line(dead);
  other_reason.replace(other_reason.find("compiler-message"), 16, "compiler-artifact");
  struct Case {
    const char* what;
    std::string text;
    bool kept;
  } cases[] = {
      {"a compiler message", line(dead), true},
      {"surrounded by blanks and a CR", "  \t" + line(dead) + " \r", true},
      {"not JSON", "   Compiling w v0.1.0 (/w)", false},
      {"an array line", R"(["compiler-message"])", false},
      {"trailing text after the object", line(dead) + " trailing", false},
      {"another reason", other_reason, false},
      {"no message", R"({"reason":"compiler-message","manifest_path":"Cargo.toml"})", false},
      {"\"code\": null", with_code("null"), false},
      {"another lint", with_code(R"({"code":"unused_variables","explanation":null})"), false},
      {"unused_imports code", with_code(R"({"code":"unused_imports","explanation":null})"), true},
      {"a primary span in a macro expansion, even with a later primary", line(macro), false},
      {"only the first primary span counts", line(later_primary), true},
  };
  for (const Case& c : cases) EXPECT_EQ(findings(c.text), c.kept ? Lines{found} : Lines{}) << c.what;

  // No primary span at all.
  std::string secondary = line(dead);
  // 17 is the length of `"is_primary":true`; only the default span carries it here, so the message
  // is left with no primary span.
  secondary.replace(secondary.find(R"("is_primary":true)"), 17, R"("is_primary":false)");
  EXPECT_EQ(findings(secondary), Lines{});
  // A bad line does not stop the next one, nor does one that is not UTF-8.
  Msg latin1 = dead;
  latin1.file = "src/caf\xE9.rs";
  // The stray "{", a line with trailing text, a lone 0xFF byte, a message whose file name is not
  // UTF-8, and a blank line are each skipped. Only the final good line survives, and the first
  // good line, with " x" after it, is dropped.
  EXPECT_EQ(findings("{\n" + line(dead) + " x\n\xFF\n" + line(latin1) + "\n\n" + line(dead)), Lines{found});
}

// Included test-target findings drop to confidence 85 and carry the in-test-file reason; a lib
// target's finding keeps 100.
TEST_F(RustDiagnostics, TestTargets) {
  Msg test{"function `helper` is never used", 1, 4, "tests/it.rs"};
  test.kind = R"(["test"])";
  EXPECT_EQ(findings(line(test)), Lines{});
  EXPECT_EQ(findings(line(test), true),
            Lines{"unused-symbol tests/it.rs:1:3-1:13 function helper lines 1 conf 85 in-test-file"});
  // Only a "test" kind marks a test target; a missing target does not.
  test.kind = R"(["lib","test-helper"])";
  EXPECT_EQ(findings(line(test)), Lines{"unused-symbol tests/it.rs:1:3-1:13 function helper lines 1 conf 100"});
  std::string no_target = line(test);
  size_t at = no_target.find(R"("target":)");
  // Cuts from `"target":` through the first "}," after it; the target object holds arrays but no
  // nested object, so that "}," closes it.
  no_target.replace(at, no_target.find("},", at) + 2 - at, "");
  EXPECT_EQ(findings(no_target), Lines{"unused-symbol tests/it.rs:1:3-1:13 function helper lines 1 conf 100"});
}

// Equal messages from the lib and bin targets collapse into one, and so does the final repeat of
// `lib`, since sorting puts equal findings next to each other. Only the column-5 copy stays
// separate.
TEST_F(RustDiagnostics, OneFindingForAMessageRepeatedByTargets) {
  Msg lib{"function `dead` is never used", 4, 4};
  Msg bin = lib;
  bin.kind = R"(["bin"])";
  // Repeats stay apart when the position or name differs; the first of
  // equal ones stays, whatever its category.
  Msg other_name{"unused import: `dead`", 4, 4};
  Msg other_column{"function `dead` is never used", 4, 5};
  EXPECT_EQ(findings(line(lib) + "\n" + line(bin) + "\n" + line(other_column) + "\n" + line(lib)),
            (Lines{"unused-symbol src/lib.rs:4:3-7:0 function dead lines 4 conf 100",
                   "unused-symbol src/lib.rs:4:4-7:0 function dead lines 4 conf 100"}));
  // The import and the function share path, start and name, so one is removed as a repeat. The
  // import was read first and it is the one kept, with its extent scanned the way an import's is.
  EXPECT_EQ(findings(line(other_name) + "\n" + line(lib)),
            (Lines{"unused-import src/lib.rs:4:3-9:12 import dead lines 6 conf 100"}));
}

TEST_F(RustDiagnostics, SortedByPathLineColumnName) {
  crate_.write("a.rs", "fn a() {}\n");
  Lines got = findings(line({"function `z` is never used", 9, 8}) + "\n" + line({"function `b` is never used", 9, 1}) +
                       "\n" + line({"function `a` is never used", 9, 1}) + "\n" +
                       line({"function `a` is never used", 1, 1, "a.rs"}) + "\n" +
                       line({"function `x` is never used", 4, 4}));
  EXPECT_EQ(got, (Lines{"unused-symbol a.rs:1:0-1:8 function a lines 1 conf 100",
                        "unused-symbol src/lib.rs:4:3-7:0 function x lines 4 conf 100",
                        "unused-symbol src/lib.rs:9:0-9:12 function a lines 1 conf 100",
                        "unused-symbol src/lib.rs:9:0-9:12 function b lines 1 conf 100",
                        "unused-symbol src/lib.rs:9:7-9:12 function z lines 1 conf 100"}));
}

// Each case keeps its finding, but the extent falls back to one column past the start because the
// source cannot be scanned.
TEST_F(RustDiagnostics, SourceFilesThatCannotBeScanned) {
  // Not UTF-8: the item ends one column past its start.
  crate_.write("src/latin1.rs", "// caf\xE9\nfn f() {\n}\n");
  EXPECT_EQ(findings(line({"function `f` is never used", 2, 4, "src/latin1.rs"})),
            Lines{"unused-symbol src/latin1.rs:2:3-2:4 function f lines 1 conf 100"});
  // Not a regular file: never opened, so it cannot block the run.
  crate_.fifo("src/pipe.rs");
  EXPECT_EQ(findings(line({"function `f` is never used", 2, 4, "src/pipe.rs"})),
            Lines{"unused-symbol src/pipe.rs:2:3-2:4 function f lines 1 conf 100"});
  // A file that does not exist below the root keeps its finding.
  EXPECT_EQ(findings(line({"function `f` is never used", 2, 4, "src/gone.rs"})),
            Lines{"unused-symbol src/gone.rs:2:3-2:4 function f lines 1 conf 100"});
}

// The JSON "\\\\" decodes to one backslash. If a file with that name exists, the backslash stays
// part of the path; if not, it is read as a separator, giving src/gone.rs.
TEST_F(RustDiagnostics, BackslashesInFileNames) {
  // A file on the disk: the backslash is part of its name.
  crate_.write("src/a\\b.rs", "fn f() {}\n");
  EXPECT_EQ(findings(line({"function `f` is never used", 1, 4, "src/a\\\\b.rs"})),
            Lines{"unused-symbol src/a\\b.rs:1:3-1:8 function f lines 1 conf 100"});
  // No file answers to it: the compiler of a system whose separator it is
  // wrote it.
  EXPECT_EQ(findings(line({"function `f` is never used", 2, 4, "src\\\\gone.rs"})),
            Lines{"unused-symbol src/gone.rs:2:3-2:4 function f lines 1 conf 100"});
}

// The manifest's directory is where the upward search for the span's file starts. A relative
// manifest path is taken against the base, an absolute one is used as it is, and null falls back
// to the base itself. Each of the three spellings reaches the same file here.
TEST_F(RustDiagnostics, FilesResolveAgainstTheManifestAndItsAncestors) {
  // A workspace member: the compiler names files from the workspace root,
  // two levels above the member's manifest.
  crate_.write("crates/m/Cargo.toml", "");
  crate_.write("crates/m/src/main.rs", "fn main() {}\nfn unused() {}\n");
  Msg member{"function `unused` is never used", 2, 4, "crates/m/src/main.rs"};
  const Lines expected{"unused-symbol crates/m/src/main.rs:2:3-2:13 function unused lines 1 conf 100"};
  member.manifest = R"("crates/m/Cargo.toml")";
  EXPECT_EQ(findings(line(member)), expected);
  member.manifest = "\"" + crate_.path("crates/m/Cargo.toml").native() + "\"";  // absolute
  EXPECT_EQ(findings(line(member)), expected);
  member.manifest = "null";  // against the base
  EXPECT_EQ(findings(line(member)), expected);
  // The closest candidate wins: crates/m/src/main.rs below the member.
  crate_.write("crates/m/crates/m/src/main.rs", "\nfn unused() {\n}\n");
  member.manifest = R"("crates/m/Cargo.toml")";
  // Searching from crates/m, the candidate crates/m/crates/m/src/main.rs is tried before the
  // root's copy, so the nested file's extent is used.
  EXPECT_EQ(findings(line(member)),
            Lines{"unused-symbol crates/m/crates/m/src/main.rs:2:3-3:0 function unused lines 2 conf 100"});

  // Relative to the base when the manifest path has no directory.
  std::vector<Finding> f = read_rust_diagnostics(line({"function `dead` is never used", 4, 4}), {crate_.root()},
                                                 crate_.path("src"), false, &texts_);
  // Base src with manifest Cargo.toml: src/src/lib.rs is missing, so the search moves one
  // directory up and finds src/lib.rs.
  EXPECT_EQ(dump(f), Lines{"unused-symbol src/lib.rs:4:3-7:0 function dead lines 4 conf 100"});
}

// `alias` is a link in another temporary tree that points at the crate root; the four spellings
// must all yield the same relative path.
TEST_F(RustDiagnostics, TheBaseHoweverSpelled) {
  // A span naming a file that does not exist is placed below the base:
  // whether it lies inside the root must not hang on how the base is
  // written (relative, through "..", through a link).
  TestTree elsewhere;
  const fs::path alias = elsewhere.link(crate_.root().native(), "alias");
  const std::string gone = line({"function `f` is never used", 2, 4, "src/gone.rs"});
  // Each base spelling gets one pass; a mismatch reports the base it failed for.
  for (const fs::path& base : {crate_.root(), fs::relative(crate_.root()), crate_.path("src") / "..", alias}) {
    EXPECT_EQ(dump(read_rust_diagnostics(gone, {crate_.root()}, base, false, &texts_)),
              Lines{"unused-symbol src/gone.rs:2:3-2:4 function f lines 1 conf 100"})
        << base;
  }
}

TEST_F(RustDiagnostics, FilesOutsideTheScanRoots) {
  TestTree outside;
  outside.write("x.rs", "fn f() {}\n");
  crate_.link(outside.path("x.rs").native(), "src/link.rs");
  const std::string escape = "../" + outside.root().filename().native() + "/x.rs";
  for (const std::string& file : {outside.path("x.rs").native(), std::string("src/link.rs"), escape,
                                  std::string("src/../../nowhere/x.rs"), std::string("src/../../../../../../x.rs"),
                                  std::string("src/a.rs\\u0000/../../../x.rs")}) {
    EXPECT_EQ(findings(line({"function `f` is never used", 1, 4, file})), Lines{}) << file;
  }
  // Inside another root of the run: relative to the first root that holds it.
  std::vector<Finding> f = read_rust_diagnostics(line({"function `f` is never used", 1, 4, "src/link.rs"}),
                                                 {crate_.path("tests"), outside.root(), crate_.root()}, crate_.root(),
                                                 false, &texts_);
  EXPECT_EQ(dump(f), Lines{"unused-symbol x.rs:1:3-1:8 function f lines 1 conf 100"});
  // A span naming a scan root itself names no file.
  EXPECT_EQ(findings(line({"function `f` is never used", 1, 4, "."})), Lines{});
  // Without roots the whole path is kept and no source is read.
  f = read_rust_diagnostics(line({"function `dead` is never used", 4, 4}), {}, crate_.root(), false, &texts_);
  EXPECT_EQ(dump(f), Lines{"unused-symbol " + crate_.path("src/lib.rs").native() +
                           ":4:3-4:4 function dead lines 1 conf 100"});
}

// The same captured text is read twice, without and with test targets, and the expected lists
// differ only by the one test-file function.
TEST(RustDiagnosticsCaptured, RealCompilerOutput) {
  // cargo check --all-targets on the fixture workspace, captured by
  // scripts/rust/cargo_check.py --capture with paths made relative.
  const fs::path workspace = fs::canonical(fs::path(VELKO_SOURCE_DIR) / "tests/fixtures/rust-cargo-workspace/project");
  std::ifstream in(workspace / "cargo-check.jsonl", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  FindingTexts texts;
  const Lines production{
      // Fields, variants and a name of a use list end at their own comma;
      // braces in character literals and raw strings do not count.
      "unused-import crates/app/src/extents.rs:6:4-6:25 import BTreeMap lines 1 conf 100",
      "unused-member crates/app/src/extents.rs:13:4-13:9 property a lines 1 conf 100",
      "unused-member crates/app/src/extents.rs:14:4-17:5 property b lines 4 conf 100",
      "unused-member crates/app/src/extents.rs:18:4-18:15 property c lines 1 conf 100",
      "unused-member crates/app/src/extents.rs:24:4-27:5 property 1 lines 4 conf 100",
      "unused-member crates/app/src/extents.rs:32:4-32:16 enumMember Pair lines 1 conf 100",
      "unused-member crates/app/src/extents.rs:33:4-33:25 enumMember Rect lines 1 conf 100",
      "unused-member crates/app/src/extents.rs:34:4-34:7 enumMember Last lines 1 conf 100",
      "unused-symbol crates/app/src/extents.rs:37:3-39:0 function brace lines 3 conf 100",
      "unused-symbol crates/app/src/extents.rs:41:3-43:0 function raw lines 3 conf 100",
      "unused-symbol crates/app/src/extents.rs:45:3-47:0 function quotes lines 3 conf 100",
      "unused-import crates/app/src/main.rs:1:4-1:29 import HashMap lines 1 conf 100",
      "unused-member crates/app/src/main.rs:9:4-9:10 enumMember Forget lines 1 conf 100",
      "unused-symbol crates/app/src/main.rs:12:7-14:0 class Config lines 3 conf 100",
      "unused-symbol crates/shapes/src/lib.rs:20:3-24:0 function unused_rounding lines 5 conf 100",
      "unused-symbol crates/shapes/src/lib.rs:30:7-32:4 function sample_square lines 3 conf 100",
      // Several to a message: fields of one struct, methods of one impl,
      // and a function and a constant of another («associated items»).
      "unused-member crates/shapes/src/lib.rs:44:4-44:11 property hue lines 1 conf 100",
      "unused-member crates/shapes/src/lib.rs:45:4-45:12 property tint lines 1 conf 100",
      "unused-member crates/shapes/src/lib.rs:49:7-49:23 method lighten lines 1 conf 100",
      "unused-member crates/shapes/src/lib.rs:50:7-50:22 method darken lines 1 conf 100",
      "unused-member crates/shapes/src/lib.rs:54:7-56:4 method new lines 3 conf 100",
      "unused-member crates/shapes/src/lib.rs:62:7-64:4 method new lines 3 conf 100",
      "unused-member crates/shapes/src/lib.rs:65:10-65:23 property WIDTH lines 1 conf 100",
  };
  EXPECT_EQ(dump(read_rust_diagnostics(text, {workspace}, workspace, false, &texts)), production);
  Lines with_tests = production;
  with_tests.push_back("unused-symbol crates/shapes/tests/area.rs:6:3-8:0 function unit_square lines 3 conf 85 in-test-file");
  EXPECT_EQ(dump(read_rust_diagnostics(text, {workspace}, workspace, true, &texts)), with_tests);
}

// From a/b/c the search tries a/b/c/src/x.rs, then a/b/src/x.rs, then a/src/x.rs, where it stops;
// src/y.rs is only found at the tree's top. A name found nowhere gives nullopt, and an existing
// absolute file name comes back as it is.
TEST(FindSpanFile, FirstExistingCandidateUpward) {
  TestTree t;
  t.write("a/src/x.rs");
  t.write("src/y.rs");
  EXPECT_EQ(find_span_file(t.path("a/b/c"), "src/x.rs"), t.path("a/src/x.rs"));
  EXPECT_EQ(find_span_file(t.path("a/b/c"), "src/y.rs"), t.path("src/y.rs"));
  EXPECT_EQ(find_span_file(t.path("a"), "src/none.rs"), std::nullopt);
  EXPECT_EQ(find_span_file(t.path("a"), t.path("src/y.rs")), t.path("src/y.rs"));
}

}  // namespace
}  // namespace vrn
