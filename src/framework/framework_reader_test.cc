/*
 * Checks the three framework readers against exact error texts and against the values they build.
 * Helpers read a text that must fail and return its message, or one that must succeed with exactly
 * one definition. Table-driven tests compare whole messages, including the YAML position suffix,
 * so any change to wording, key order or position breaks them. Other tests pin defaults, how YAML
 * nulls and bare scalars are read, the cap on quoted values, and the reading of an already parsed
 * inline list, whose messages carry no position.
 */
#include "framework/framework_reader.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

// The expected-keys text shared by every unknown-field case; the reader lists keys in this order,
// so adding or reordering a key means updating it here.
constexpr const char* kFrameworkKeys =
    "one of `name`, `detect`, `variables`, `bases`, `entry`, `directories`, `autoImports`, `globals`";

// Records a failure if the text reads, and returns whatever error text the reader left, which is
// empty if it set none.
std::string yaml_error(std::string_view text) {
  std::string err;
  EXPECT_FALSE(read_framework_file_yaml(text, &err)) << text;
  return err;
}

std::string json_error(std::string_view text) {
  std::string err;
  EXPECT_FALSE(read_framework_file_json(text, &err)) << text;
  return err;
}

// On a failed read, or a file with other than one definition, records a failure and returns a
// default Framework, so callers can compare fields without checking first.
Framework yaml_one(std::string_view text) {
  std::string err;
  std::optional<FrameworkFile> file = read_framework_file_yaml(text, &err);
  EXPECT_TRUE(file) << err;
  if (!file || file->frameworks.size() != 1) {
    ADD_FAILURE() << "expected one definition in " << text;
    return {};
  }
  return file->frameworks[0];
}

// A missing field points at the first key of its record, an unknown or duplicate field at that
// key, a wrong value at the value, and a top-level key at column 1; an unclosed flow sequence
// points past the end of the text.
TEST(FrameworkReaderTest, YamlErrorsNameTheProblemAndWhereItIs) {
  struct Case {
    const char* text;
    std::string error;
  };
  // The three Globals cases fail alike: an integer, a boolean and a record without `files` match
  // neither a string nor a full scoped record.
  const Case cases[] = {
      {"frameworks:\n  - name: a\n    entryy: []\n",
       std::string("frameworks[0]: unknown field `entryy`, expected ") + kFrameworkKeys + " at line 3 column 5"},
      {"frameworks:\n  - Name: a\n",
       std::string("frameworks[0]: unknown field `Name`, expected ") + kFrameworkKeys + " at line 2 column 5"},
      {"frameworks:\n  - name: a\n    name: b\n", "frameworks[0]: duplicate field `name` at line 3 column 5"},
      {"frameworks:\n  - detect: {}\n", "frameworks[0]: missing field `name` at line 2 column 5"},
      {"frameworks:\n  - name: a\n    autoImports:\n      disabledBy: imports\n",
       "frameworks[0].autoImports: missing field `directories` at line 4 column 7"},
      {"frameworks:\n  - name: a\n    detect:\n      configfiles: [x]\n",
       "frameworks[0].detect: unknown field `configfiles`, expected one of `configFiles`, `dependencies`, "
       "`packageJsonKeys` at line 4 column 7"},
      {"frameworks: []\nextra: 1\n", "unknown field `extra`, expected `frameworks` at line 2 column 1"},
      {"other: 1\n", "unknown field `other`, expected `frameworks` at line 1 column 1"},
      {"{}", "missing field `frameworks` at line 1 column 1"},
      {"frameworks:\n  - name: a\n    globals: [123]\n",
       "frameworks[0].globals[0]: data did not match any variant of untagged enum Globals at line 3 column 15"},
      {"frameworks:\n  - name: a\n    globals: [true]\n",
       "frameworks[0].globals[0]: data did not match any variant of untagged enum Globals at line 3 column 15"},
      {"frameworks:\n  - name: a\n    globals: [{names: [x]}]\n",
       "frameworks[0].globals[0]: data did not match any variant of untagged enum Globals at line 3 column 15"},
      {"frameworks:\n  - name: a\n    entry: src/main.ts\n",
       "frameworks[0].entry: invalid type: string \"src/main.ts\", expected a sequence at line 3 column 12"},
      {"frameworks:\n  - name: [a]\n", "frameworks[0].name: invalid type: sequence, expected a string at line 2 column 11"},
      {"frameworks:\n  - name: a\n    variables: [x]\n",
       "frameworks[0].variables: invalid type: sequence, expected a map at line 3 column 16"},
      {"frameworks:\n  - 5\n", "frameworks[0]: invalid type: integer `5`, expected struct Framework at line 2 column 5"},
      {"frameworks: [\n", "end of sequence flow not found at line 2 column 1"},
      // A null spelled out is no empty list or record: only a value left
      // out is, and only the two optional keys read a null as absent.
      {"frameworks:\n  - name: a\n    entry: ~\n",
       "frameworks[0].entry: invalid type: unit value, expected a sequence at line 3 column 12"},
      {"frameworks:\n  - name: a\n    bases: !!null ''\n",
       "frameworks[0].bases: invalid type: unit value, expected a sequence at line 3 column 12"},
      {"frameworks:\n  - name: a\n    detect: null\n",
       "frameworks[0].detect: invalid type: unit value, expected struct Detect at line 3 column 13"},
      {"frameworks:\n  - name: a\n    variables: NULL\n",
       "frameworks[0].variables: invalid type: unit value, expected a map at line 3 column 16"},
      {"frameworks: ~\n", "frameworks: invalid type: unit value, expected a sequence at line 1 column 13"},
  };
  for (const Case& c : cases) EXPECT_EQ(yaml_error(c.text), c.error) << c.text;
}

// JSON gives the same mapping messages, without a position, and unlike YAML does not turn a number
// into text where a string is expected.
TEST(FrameworkReaderTest, JsonErrorsNeedStringsAndRefuseNullOutsideTheOptionalKeys) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"frameworks": [{"name": "a", "entry": null}]})",
       "frameworks[0].entry: invalid type: null, expected a sequence"},
      {R"({"frameworks": [{"name": "a", "detect": {"dependencies": [123]}}]})",
       "frameworks[0].detect.dependencies[0]: invalid type: integer `123`, expected a string"},
      {R"({"frameworks": [{"name": "a", "name": "b"}]})", "frameworks[0]: duplicate field `name`"},
      {R"({"frameworks": [{"name": "a", "globals": [123]}]})",
       "frameworks[0].globals[0]: data did not match any variant of untagged enum Globals"},
      {R"({"frameworks": [{"name": "a", "detect": null}]})",
       "frameworks[0].detect: invalid type: null, expected struct Detect"},
      {R"({"frameworks": null})", "frameworks: invalid type: null, expected a sequence"},
      {R"({"frameworks": [], })",
       "syntax error while parsing object key - unexpected '}'; expected string literal"},
  };
  for (const Case& c : cases) {
    std::string err = json_error(c.text);
    // The JSON library adds where a syntax error is; the mapping errors
    // are exact.
    if (c.error.starts_with("syntax error")) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, c.error) << c.text;
    }
  }
}

// Quoted values, unknown keys and map keys in a path are cut to at most 200 bytes, followed by
// "...".
TEST(FrameworkReaderTest, MessagesQuoteOnlyThePrefixOfALongValue) {
  const std::string long_text(5000, 'a');
  const std::string digits(5000, '7');
  const std::string prefix(200, 'a');
  // A character is never cut in two: the one that crosses the limit goes.
  const std::string accented = std::string(199, 'a') + "\xC3\xA9tail";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"frameworks:\n  - name: x\n    entry: \"" + long_text + "\"\n",
       "frameworks[0].entry: invalid type: string \"" + prefix + "...\", expected a sequence at line 3 column 12"},
      {"frameworks:\n  - name: x\n    entry: \"" + accented + "\"\n",
       "frameworks[0].entry: invalid type: string \"" + std::string(199, 'a') +
           "...\", expected a sequence at line 3 column 12"},
      {"frameworks:\n  - " + digits + "\n",
       "frameworks[0]: invalid type: integer `" + std::string(200, '7') +
           "...`, expected struct Framework at line 2 column 5"},
      {"frameworks:\n  - name: x\n    ? " + long_text + "\n    : 1\n",
       "frameworks[0]: unknown field `" + prefix + "...`, expected " + kFrameworkKeys + " at line 3 column 7"},
      {"frameworks:\n  - name: x\n    variables:\n      ? " + long_text + "\n      : [v]\n",
       "frameworks[0].variables." + prefix + "...: invalid type: sequence, expected a string at line 5 column 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(yaml_error(c.text), c.error) << c.text.substr(0, 60);

  // The JSON library quotes the token it stopped in: here a string that a
  // control character ends.
  std::string err = json_error(R"({"frameworks": [{"name": ")" + long_text + "\x01\"}]}");
  // The quoted token starts with its opening quote mark, and then 199 'a's; the whole message
  // stays under 400 bytes although the string holds 5000.
  EXPECT_NE(err.find("; last read: '\"" + std::string(199, 'a') + "...'"), std::string::npos) << err;
  EXPECT_LT(err.size(), 400u) << err;
}

// A name alone takes every other field's default; bases then defaults to the one entry ".".
TEST(FrameworkReaderTest, DefaultsAndEmptyValues) {
  Framework only_name = yaml_one("frameworks:\n  - name: x\n");
  Framework expected;
  expected.name = "x";
  EXPECT_EQ(only_name, expected);
  EXPECT_EQ(only_name.bases, std::vector<std::string>{"."});

  // Left empty in YAML: empty lists and records, absent optionals.
  Framework empty = yaml_one(
      "frameworks:\n  - name:\n    detect:\n    variables:\n    bases:\n    entry:\n    autoImports:\n    globals:\n");
  // The reader accepts an empty name; validate_framework is what refuses it later.
  EXPECT_EQ(empty.name, "");
  EXPECT_TRUE(empty.bases.empty());
  EXPECT_EQ(empty.detect, Detect{});
  EXPECT_FALSE(empty.auto_imports);

  // Every YAML null spelling reads as absent in the two optional keys, autoImports and disabledBy,
  // while the error table shows the same spellings refused elsewhere.
  for (const char* null_form : {"~", "null", "Null", "NULL", "!!null ''"}) {
    Framework f = yaml_one(std::string("frameworks:\n  - name: x\n    autoImports: ") + null_form + "\n");
    EXPECT_FALSE(f.auto_imports) << null_form;
    f = yaml_one(std::string("frameworks:\n  - name: x\n    autoImports:\n      disabledBy: ") + null_form +
                 "\n      directories: [d]\n");
    ASSERT_TRUE(f.auto_imports) << null_form;
    EXPECT_FALSE(f.auto_imports->disabled_by) << null_form;
  }

  std::string err;
  // A `frameworks` key with nothing after it reads as an empty list, whereas an explicit ~ is an
  // error.
  std::optional<FrameworkFile> none = read_framework_file_yaml("frameworks:\n", &err);
  ASSERT_TRUE(none) << err;
  EXPECT_TRUE(none->frameworks.empty());

  // JSON null is accepted only for the optional keys; this is the accepted case.
  std::optional<FrameworkFile> json =
      read_framework_file_json(R"({"frameworks": [{"name": "x", "autoImports": null}]})", &err);
  ASSERT_TRUE(json) << err;
  EXPECT_FALSE(json->frameworks[0].auto_imports);
}

// Where a string is expected, a YAML scalar keeps its written text: null stays "null", ~ stays
// "~", and 1.50 keeps its trailing zero.
TEST(FrameworkReaderTest, YamlScalarsAreTextWhereTextIsExpected) {
  Framework f = yaml_one(
      "frameworks:\n"
      "  - name: null\n"
      "    detect:\n"
      "      dependencies: [123, true, ~, 1.50]\n"
      "    variables: {srcDir: 8}\n"
      "    globals: [\"123\", plain, {names: [a], files: []}, {names: [b], files: ['x/*.ts']}]\n");
  EXPECT_EQ(f.name, "null");
  EXPECT_EQ(f.detect.dependencies, (std::vector<std::string>{"123", "true", "~", "1.50"}));
  EXPECT_EQ(f.variables, (std::map<std::string, std::string>{{"srcDir", "8"}}));
  ASSERT_EQ(f.globals.size(), 4u);
  EXPECT_EQ(std::get<std::string>(f.globals[0]), "123");
  EXPECT_EQ(std::get<std::string>(f.globals[1]), "plain");
  EXPECT_EQ(std::get<ScopedGlobals>(f.globals[2]), (ScopedGlobals{{"a"}, {}}));
  EXPECT_EQ(std::get<ScopedGlobals>(f.globals[3]), (ScopedGlobals{{"b"}, {"x/*.ts"}}));
}

// This reader takes a value that is already parsed, so its messages have no position and no
// "frameworks[...]" prefix. Key order in a scoped record does not matter.
TEST(FrameworkReaderTest, InlineDefinitionsFromAJsonValue) {
  std::string err;
  Json value = Json::parse(R"([{"name": "a", "bases": [], "globals": ["g", {"files": ["f"], "names": ["n"]}]}])");
  std::optional<std::vector<Framework>> list = read_frameworks_value(value, &err);
  ASSERT_TRUE(list) << err;
  ASSERT_EQ(list->size(), 1u);
  EXPECT_TRUE((*list)[0].bases.empty());
  EXPECT_EQ((*list)[0].globals.size(), 2u);

  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"name": "x"}, 1])", "invalid type: integer `1`, expected struct Framework"},
      {R"({"name": "x"})", "invalid type: map, expected a sequence"},
      {R"([{"name": "x", "Entry": []}])",
       "unknown field `Entry`, expected one of `name`, `detect`, `variables`, `bases`, `entry`, `directories`, "
       "`autoImports`, `globals`"},
      {R"([{"entry": []}])", "missing field `name`"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read_frameworks_value(Json::parse(c.json), &err)) << c.json;
    EXPECT_EQ(err, c.error) << c.json;
  }
}

}  // namespace
}  // namespace vrn
