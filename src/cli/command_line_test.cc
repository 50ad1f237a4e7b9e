/*
 * Tests `parse_arguments` through a thin wrapper, checking the outcome kind, the fields of the
 * parsed `Cli`, and the exact first line of error, help and version texts. Table-driven cases pair
 * an argument list with whether it must parse as a run. Refused lists must come back as `Error`
 * with exit code 2. Since `parse_arguments` only returns a `ParseOutcome` and never prints or
 * exits, every check reads the returned text. The help checks find each option's label in that
 * text and look for required words on that label's line.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

// Takes the list by value so that brace lists can be passed straight in.
ParseOutcome parse(std::vector<std::string> args) { return parse_arguments(args); }

TEST(CommandLine, NoArguments) {
  ParseOutcome out = parse({});
  ASSERT_EQ(out.kind, ParseOutcome::Kind::Run);
  EXPECT_TRUE(out.cli.paths.empty());
  EXPECT_EQ(out.cli.output, "report");
  EXPECT_FALSE(out.cli.min_confidence.has_value());
  EXPECT_FALSE(out.cli.silent);
}

TEST(CommandLine, ListsAndSplitting) {
  // Repeated `--categories` append, and both the spaced and `=` forms count. Only categories and
  // reporters are split at ',', so `--entry a,b` and `--format python,jsx` stay single items. An
  // empty piece survives: "json,,csv" gives three reporters, the middle one empty. A lone "-" is
  // taken as a path, not an option.
  ParseOutcome out = parse({"--categories", "file,export", "--categories=member", "--entry", "a,b", "-r", "json,,csv",
                            "src", "-", "--format", "python,jsx"});
  ASSERT_EQ(out.kind, ParseOutcome::Kind::Run) << out.text;
  EXPECT_EQ(out.cli.categories, (std::vector<std::string>{"file", "export", "member"}));
  EXPECT_EQ(out.cli.entry, (std::vector<std::string>{"a,b"}));
  EXPECT_EQ(out.cli.reporters, (std::vector<std::string>{"json", "", "csv"}));
  EXPECT_EQ(out.cli.formats, (std::vector<std::string>{"python,jsx"}));
  ASSERT_EQ(out.cli.paths.size(), 2u);
  EXPECT_EQ(out.cli.paths[1], "-");
}

TEST(CommandLine, Conversions) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {
      {{"--min-confidence", "150"}, true},   {{"--min-confidence", "256"}, false},
      {{"--min-confidence", "-1"}, false},   {{"--min-confidence", "+7"}, true},
      {{"--min-lines", "4294967295"}, true}, {{"--min-lines", "4294967296"}, false},
      {{"--exit-code", "-3"}, true},         {{"--exit-code=2147483648"}, false},
      {{"--workers", "+4"}, true},           {{"--workers", "-1"}, false},
      {{"--workers", "0"}, true},            {{"--workers", "1024"}, true},
      {{"--workers", "1025"}, false},        {{"--workers", "4294967295"}, false},
      {{"--workers", "18446744073709551615"}, false}, {{"--threshold", "150"}, true},
      {{"--threshold", "-0.5"}, true},       {{"--threshold", "1e3"}, true},
      {{"--threshold", "NaN"}, true},        {{"--threshold", "inf"}, true},
      {{"--threshold", "ten"}, false},       {{"--threshold", "0x10"}, false},
      {{"--max-size", "lots"}, true},        {{"--formats-exts", "::"}, true},
      {{"-o", "a", "-o", "b"}, false},       {{"--silent", "-s"}, false},
      {{"--unknown"}, false},                {{"--categ", "file"}, false},
      {{"--entry"}, false},                  {{"--entry", "--silent"}, false},
      {{"--silent=yes"}, false},             {{"-oout"}, true},
      {{"--", "--silent"}, true},
  };
  for (const Case& c : cases) {
    ParseOutcome out = parse(c.args);
    // Joins the arguments only to label a failing case.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    if (c.ok) {
      EXPECT_EQ(out.kind, ParseOutcome::Kind::Run) << joined << "\n" << out.text;
    } else {
      EXPECT_EQ(out.kind, ParseOutcome::Kind::Error) << joined;
      EXPECT_EQ(out.exit_code, 2) << joined;
    }
  }
  EXPECT_EQ(*parse({"--min-confidence", "150"}).cli.min_confidence, 150);
  EXPECT_EQ(*parse({"--exit-code", "-3"}).cli.exit_code, -3);
  EXPECT_EQ(*parse({"--workers", "1024"}).cli.workers, 1024u);
  // A thread count beyond what a machine can give is refused, naming the
  // limit.
  const std::string refused = parse({"--workers", "4294967295"}).text;
  // Only the first line is compared, so any text after it may change.
  EXPECT_EQ(refused.substr(0, refused.find('\n')),
            "error: invalid value '4294967295' for '--workers <N>': 4294967295 is not in 0..1024");
  EXPECT_EQ(parse({"-oout"}).cli.output, "out");
  // After "--", everything is a path, even text that looks like an option.
  EXPECT_EQ(parse({"--", "--silent"}).cli.paths.at(0), "--silent");
}

// Control characters in an argument must reach the error text as escapes such as \x1b, \r and \n,
// never raw. A raw escape sequence could act on the terminal.
TEST(CommandLine, ErrorsShowControlCharactersInArgumentsAsEscapes) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {{"--bad\x1b]0;PWN\x07"}, "error: unexpected argument '--bad\\x1b]0;PWN\\x07' found"},
      {{"--silent=\x1b[2J"}, "error: unexpected value '\\x1b[2J' for '--silent' found; no more were expected"},
      {{"--min-confidence", "9\r\n"},
       "error: invalid value '9\\r\\n' for '--min-confidence <N>': invalid digit found in string"},
  };
  for (const Case& c : cases) {
    ParseOutcome out = parse(c.args);
    ASSERT_EQ(out.kind, ParseOutcome::Kind::Error) << c.first_line;
    EXPECT_EQ(out.text.substr(0, out.text.find('\n')), c.first_line);
  }
}

TEST(CommandLine, HelpAndVersion) {
  ParseOutcome v = parse({"-V"});
  EXPECT_EQ(v.kind, ParseOutcome::Kind::Version);
  // The version text ends with its own newline.
  EXPECT_EQ(v.text, "velko 0.3.1\n");
  EXPECT_EQ(parse({"--version"}).text, "velko 0.3.1\n");
  ParseOutcome s = parse({"-h"});
  ParseOutcome l = parse({"--help"});
  EXPECT_EQ(s.kind, ParseOutcome::Kind::Help);
  // rfind with position 0 tests whether the text starts with the prefix. The short help from -h
  // and the long help from --help begin differently.
  EXPECT_EQ(s.text.rfind("Find dead code: unused files, exports, declarations and imports", 0), 0u);
  EXPECT_EQ(l.text.rfind("velko finds code nothing runs.\n\nIt builds the import graph", 0), 0u);
  EXPECT_NE(l.text.find("--include-entry-exports"), std::string::npos);
}

// Where an option does more than its name says, its help line says so.
TEST(CommandLine, HelpStatesWhatTheOptionsReallyDo) {
  // Each case finds an option label in the long help and requires its stated caveat on the same
  // line.
  const std::string help = parse({"--help"}).text;
  struct Case {
    const char* label;
    const char* says;
  } cases[] = {
      {"--min-lines <N>", "Only report declarations and unused files spanning at least this many lines"},
      {"--include-entry-exports",
       "they score 25 at most, so they show only with --min-confidence 25 or lower"},
      {"-s, --silent", "file reporters still run, and each still prints its \"saved to\" line"},
      {"--workers <N>", "0-1024 (default: 0, which takes VELKO_THREADS or else one per logical processor)"},
  };
  for (const Case& c : cases) {
    size_t at = help.find(c.label);
    ASSERT_NE(at, std::string::npos) << c.label;
    // The line runs from the label to the next newline. If no newline follows, substr keeps the
    // rest of the text.
    std::string line = help.substr(at, help.find('\n', at) - at);
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vrn
