/*
 * Tests finding the section, converting each field, the exact failure texts, and reading files
 * from disk. Conversion cases parse JSON text and pass it to `find_section`, so key order,
 * aliases, null handling and both the object and array forms are checked without files. A fixture
 * makes a per-process temporary directory for discovery and named-file loading. The fixture checks
 * which candidate file wins, that a directory or FIFO is skipped, and which problems are silent
 * rather than errors. One test checks `display_double`, which spells out numbers as plain
 * decimals.
 */
#include "cli/config_section.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "support/file.h"

namespace vrn {
namespace {

// Each alias comes before its key, and fields without an alias appear once.
constexpr std::string_view kExpectedKeys =
    "one of `enabled`, `categories`, `min-confidence`, `minConfidence`, `min-lines`, `minLines`, `entry`, `ignore`, "
    "`include-tests`, `includeTests`, `include-entry-exports`, `includeEntryExports`, `threshold`, `frameworks`, "
    "`frameworks-config`, `frameworksConfig`, `framework`, `no-frameworks`, `noFrameworks`, `rust-diagnostics`, "
    "`rustDiagnostics`";

// A JSON parse failure fails the test and yields an empty load, so later checks see no section.
ConfigLoad section_of(std::string_view json) {
  std::string err;
  ParsedJson value = parse_json(json, &err);
  EXPECT_TRUE(value) << json << ": " << err;
  return value ? find_section(*value) : ConfigLoad{};
}

// Where the section is looked for, and what counts as none.
TEST(ConfigSection, SectionKeys) {
  // None of these cases may fail; they differ only in whether a section is found. Key matching is
  // case-sensitive ("DeadCode" is ignored). A null or boolean under the first key present hides
  // the later keys. `{}` counts as a found, empty section.
  struct Case {
    std::string_view json;
    bool found;
  } cases[] = {
      {R"({"deadCode": {"minLines": 3}})", true},
      {R"({"dead-code": {"minLines": 3}})", true},
      {R"({"velko": {"minLines": 3}})", true},
      {R"({"other": {"minLines": 3}})", false},
      {R"({"DeadCode": {"minLines": 3}})", false},
      {R"({"deadCode": null, "dead-code": {"minLines": 3}})", false},
      {R"({"deadCode": false})", false},
      {R"({"deadCode": true, "velko": {"minLines": 3}})", false},
      {R"([{"deadCode": {}}])", false},
      {R"("deadCode")", false},
      {R"({"deadCode": {}})", true},
  };
  for (const Case& c : cases) {
    ConfigLoad load = section_of(c.json);
    EXPECT_FALSE(load.failed()) << c.json << ": " << load.error;
    EXPECT_EQ(load.section.has_value(), c.found) << c.json;
  }
  // The alias key yields the same field as the main key.
  EXPECT_EQ(section_of(R"({"dead-code": {"minLines": 3}})").section->min_lines, 3u);
}

TEST(ConfigSection, ConversionErrors) {
  struct Case {
    std::string_view json;
    std::string error;
  } cases[] = {
      {R"({"deadCode": {"colour": 1}})", "\"deadCode\": unknown field `colour`, expected " + std::string(kExpectedKeys)},
      {R"({"velko": {"MinConfidence": 1}})",
       "\"velko\": unknown field `MinConfidence`, expected " + std::string(kExpectedKeys)},
      {R"({"deadCode": {"minConfidence": 1, "min-confidence": 2}})", "\"deadCode\": duplicate field `minConfidence`"},
      {R"({"deadCode": {"minConfidence": null, "min-confidence": 2}})",
       "\"deadCode\": duplicate field `minConfidence`"},
      {R"({"deadCode": {"minConfidence": 300}})", "\"deadCode\": invalid value: integer `300`, expected u8"},
      {R"({"deadCode": {"minConfidence": -1}})", "\"deadCode\": invalid value: integer `-1`, expected u8"},
      {R"({"deadCode": {"minConfidence": 70.5}})", "\"deadCode\": invalid type: floating point `70.5`, expected u8"},
      {R"({"deadCode": {"minConfidence": 70.0}})", "\"deadCode\": invalid type: floating point `70.0`, expected u8"},
      {R"({"deadCode": {"minLines": 4294967296}})",
       "\"deadCode\": invalid value: integer `4294967296`, expected u32"},
      {R"({"deadCode": {"minLines": 1e30}})", "\"deadCode\": invalid type: floating point `1e30`, expected u32"},
      {R"({"deadCode": {"minLines": 1.5e-7}})", "\"deadCode\": invalid type: floating point `1.5e-7`, expected u32"},
      {R"({"deadCode": {"minLines": 0.0001}})", "\"deadCode\": invalid type: floating point `0.0001`, expected u32"},
      {R"({"deadCode": {"minLines": -0.0}})", "\"deadCode\": invalid type: floating point `-0.0`, expected u32"},
      {R"({"deadCode": {"categories": "file"}})",
       "\"deadCode\": invalid type: string \"file\", expected a sequence"},
      {R"({"deadCode": {"categories": ["file", 2]}})", "\"deadCode\": invalid type: integer `2`, expected a string"},
      {R"({"deadCode": {"entry": [null]}})", "\"deadCode\": invalid type: null, expected a string"},
      {R"({"deadCode": {"ignore": {}}})", "\"deadCode\": invalid type: map, expected a sequence"},
      {R"({"deadCode": {"threshold": "5"}})", "\"deadCode\": invalid type: string \"5\", expected f64"},
      {R"({"deadCode": {"enabled": "yes"}})", "\"deadCode\": invalid type: string \"yes\", expected a boolean"},
      {R"({"deadCode": {"include-tests": 1}})", "\"deadCode\": invalid type: integer `1`, expected a boolean"},
      {R"({"deadCode": {"rustDiagnostics": 5}})", "\"deadCode\": invalid type: integer `5`, expected path string"},
      {R"({"deadCode": {"frameworks-config": []}})",
       "\"deadCode\": invalid type: sequence, expected path string"},
      {R"({"deadCode": {"frameworks": [{"name": "x"}, 1]}})",
       "\"deadCode\": invalid type: integer `1`, expected struct Framework"},
      {R"({"deadCode": 5})", "\"deadCode\": invalid type: integer `5`, expected struct Section"},
      {R"({"dead-code": "a\"b\\c\n\u0001"})",
       "\"dead-code\": invalid type: string \"a\\\"b\\\\c\\n\\u{1}\", expected struct Section"},
      // Members are converted in ascending key order: the first problem wins.
      {R"({"deadCode": {"zzz": 1, "entry": 5}})", "\"deadCode\": invalid type: integer `5`, expected a sequence"},
      {R"({"deadCode": {"min-confidence": "x", "minConfidence": 5}})",
       "\"deadCode\": invalid type: string \"x\", expected u8"},
      // The array form: one element per field, in field order.
      {R"({"deadCode": [null, null, 1]})", "\"deadCode\": invalid length 3, expected struct Section with 14 elements"},
      {R"({"deadCode": []})", "\"deadCode\": invalid length 0, expected struct Section with 14 elements"},
      {R"({"deadCode": [null,null,null,null,null,null,null,null,null,null,null,null,null,null,null]})",
       "\"deadCode\": invalid length 15, expected fewer elements in array"},
      {R"({"deadCode": [null,"x",null,null,null,null,null,null,null,null,null,null,null,null,null]})",
       "\"deadCode\": invalid type: string \"x\", expected a sequence"},
  };
  // Every failure must also leave the section absent.
  for (const Case& c : cases) {
    ConfigLoad load = section_of(c.json);
    EXPECT_EQ(load.error, c.error) << c.json;
    EXPECT_FALSE(load.section) << c.json;
  }
}

TEST(ConfigSection, EveryFieldAndAlias) {
  // Uses the hyphenated alias of every aliased field, and sets every field once.
  ConfigLoad load = section_of(R"({"deadCode": {
      "enabled": true, "categories": ["file"], "min-confidence": 70, "min-lines": 4, "entry": ["a.ts"],
      "ignore": ["b/**"], "include-tests": true, "include-entry-exports": false, "threshold": 12,
      "frameworks": [{"name": "x"}], "frameworks-config": "f.yaml", "framework": ["next"],
      "no-frameworks": true, "rust-diagnostics": "-"}})");
  ASSERT_TRUE(load.section) << load.error;
  const Section& s = *load.section;
  EXPECT_EQ(s.enabled, true);
  EXPECT_EQ(s.categories, std::vector<std::string>{"file"});
  EXPECT_EQ(s.min_confidence, 70);
  EXPECT_EQ(s.min_lines, 4u);
  EXPECT_EQ(s.entry, std::vector<std::string>{"a.ts"});
  EXPECT_EQ(s.ignore, std::vector<std::string>{"b/**"});
  EXPECT_EQ(s.include_tests, true);
  EXPECT_EQ(s.include_entry_exports, false);
  EXPECT_EQ(s.threshold, 12.0);
  ASSERT_TRUE(s.frameworks);
  EXPECT_EQ(s.frameworks->size(), 1u);
  EXPECT_EQ(s.frameworks_config, "f.yaml");
  EXPECT_EQ(s.framework, std::vector<std::string>{"next"});
  EXPECT_EQ(s.no_frameworks, true);
  EXPECT_EQ(s.rust_diagnostics, "-");

  // The array form with exactly 14 elements. An empty array stays a present empty list, and a null
  // element leaves its field absent.
  ConfigLoad array = section_of(
      R"({"deadCode": [null, [], 5, null, null, null, null, null, 2.5, null, null, null, null, null]})");
  ASSERT_TRUE(array.section) << array.error;
  EXPECT_EQ(array.section->categories, std::vector<std::string>{});
  EXPECT_EQ(array.section->min_confidence, 5);
  EXPECT_EQ(array.section->threshold, 2.5);
  EXPECT_FALSE(array.section->min_lines);
}

TEST(DisplayDouble, PlainDecimal) {
  // Spells numbers as plain decimals, never in exponent form: 1e-7 becomes "0.0000001" and 1e21 a
  // 22-digit integer. The shortest text that reads back the same value is used, e.g.
  // "33.333333333333336". NaN, inf and the sign of -0 keep their own spellings.
  std::pair<double, std::string_view> cases[] = {
      {150, "150"},          {-0.5, "-0.5"},         {NAN, "NaN"},          {INFINITY, "inf"},
      {-INFINITY, "-inf"},   {0.1, "0.1"},           {1e-7, "0.0000001"},   {1e21, "1000000000000000000000"},
      {-0.0, "-0"},          {12.25, "12.25"},       {100.0 / 3.0, "33.333333333333336"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(display_double(value), text);
}

class ConfigFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test runs apart. Removing the directory first clears
    // anything left by an earlier run.
    dir_ = fs::temp_directory_path() / ("velko-config-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // Creates .config so that the nested candidate names can be written.
    fs::create_directories(dir_ / ".config");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const std::string& name, std::string_view text) {
    std::string err;
    // ASSERT here stops only this helper, not the calling test.
    ASSERT_TRUE(write_file(dir_ / name, text, &err)) << err;
  }
  fs::path dir_;
};

TEST_F(ConfigFiles, FirstRegularFileWins) {
  // .config/dormi.json is the second candidate; the first, .dormi.json, is absent so far.
  put(".config/dormi.json", R"({"deadCode": {"minLines": 7}})");
  EXPECT_EQ(discover_config(dir_).section->min_lines, 7u);
  // A directory or a FIFO of that name does not count.
  fs::create_directories(dir_ / ".dormi.json");
  EXPECT_EQ(discover_config(dir_).section->min_lines, 7u);
  fs::remove(dir_ / ".dormi.json");
  // Opening a FIFO for reading would wait for a writer, so discovery must skip it rather than open
  // it.
  ASSERT_EQ(::mkfifo((dir_ / ".dormi.json").c_str(), 0600), 0);
  EXPECT_EQ(discover_config(dir_).section->min_lines, 7u);
  fs::remove(dir_ / ".dormi.json");
  // A file without a section stops discovery.
  put(".dormi.json", R"({"other": 1})");
  ConfigLoad none = discover_config(dir_);
  EXPECT_FALSE(none.failed());
  EXPECT_FALSE(none.section);
  // So does one that does not parse, naming it.
  put(".dormi.json", "{\"deadCode\": tru }");
  ConfigLoad bad = discover_config(dir_);
  // Only the prefix is fixed: the path, then the parse position.
  EXPECT_TRUE(bad.error.starts_with((dir_ / ".dormi.json").string() + ": parse error at line 1, column 17: "))
      << bad.error;
}

TEST_F(ConfigFiles, PackageJson) {
  struct Case {
    std::string_view text;
    bool found;
    std::string error;
  } cases[] = {
      {"not json", false, ""},
      {R"({"dormi": "x"})", false, ""},
      {R"({"name": "p"})", false, ""},
      {R"({"dormi": {"deadCode": null}})", false, ""},
      {R"({"dormi": {"velko": {"minLines": 2}}})", true, ""},
      {R"({"dormi": {"deadCode": {"x": 1}}})", false,
       (dir_ / "package.json").string() + ": \"deadCode\": unknown field `x`, expected " + std::string(kExpectedKeys)},
  };
  for (const Case& c : cases) {
    put("package.json", c.text);
    ConfigLoad load = discover_config(dir_);
    EXPECT_EQ(load.section.has_value(), c.found) << c.text;
    EXPECT_EQ(load.error, c.error) << c.text;
  }
  // A directory that does not exist yields no section.
  EXPECT_FALSE(discover_config(dir_ / "missing").section);
}

TEST_F(ConfigFiles, LoadNamedFile) {
  // A named file, unlike discovery, reports read failures with the operating system's error text
  // and number.
  EXPECT_EQ(load_config_file(dir_ / "nope.json").error,
            (dir_ / "nope.json").string() + ": No such file or directory (os error 2)");
  EXPECT_EQ(load_config_file(dir_ / ".config").error, (dir_ / ".config").string() + ": Is a directory (os error 21)");
  // The byte 0xE9 alone is not valid UTF-8, so the read refuses the file.
  put("latin1.json", "{\"deadCode\": {\"entry\": [\"\xe9\"]}}");
  EXPECT_EQ(load_config_file(dir_ / "latin1.json").error,
            (dir_ / "latin1.json").string() + ": stream did not contain valid UTF-8");
  put("ok.json", R"({"deadCode": {"threshold": 3}})");
  EXPECT_EQ(load_config_file(dir_ / "ok.json").section->threshold, 3.0);
}

}  // namespace
}  // namespace vrn
