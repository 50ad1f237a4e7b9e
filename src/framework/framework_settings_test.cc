/*
 * Checks the framework part of the settings from its smallest pieces up: brace expansion, the
 * checks of one definition, the expansion budget a source's definitions must fit, merging into the
 * known list, then resolve_frameworks over a temporary tree, and last the --list-frameworks lines.
 * The helpers build definitions by name alone, so each case sets only the fields it is about.
 * Resolution cases point the current directory at a TestTree root, where the framework file is
 * looked for, and count against the 56 built-in definitions that stay whatever a file or inline
 * definition gets wrong.
 */
#include "framework/framework_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "finder/test_tree.h"
#include "framework/builtin_frameworks.h"

namespace vrn {
namespace {

using Names = std::vector<std::string>;

// A definition with only its name set; every other field keeps the Framework default.
Framework named(std::string name) {
  Framework f;
  f.name = std::move(name);
  return f;
}

// n copies of `text` back to back; n = 0 gives the empty string. Used for long glob lists and for
// one value named many times.
std::string repeat_text(std::string_view text, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

// The names in list order, so a test can see that a replacement kept its place.
Names names_of(const std::vector<KnownFramework>& known) {
  Names out;
  for (const KnownFramework& k : known) out.push_back(k.name);
  return out;
}

// Groups are expanded left to right and each alternative in order, so "a{b,c}{d,e}" gives ab then
// ac, each followed by d then e. A lone "}" is plain text, "{}" stands for one empty name, and
// duplicates are not removed.
TEST(ExpandBracesTest, AlternativesInOrder) {
  struct Case {
    const char* text;
    Names expected;
  };
  const Case cases[] = {
      {"vite.config.{js,mjs}", {"vite.config.js", "vite.config.mjs"}},
      {"a{b,c}{d,e}", {"abd", "abe", "acd", "ace"}},
      {"a{,b}", {"a", "ab"}},
      {"{a,{b,c}}", {"a", "b", "c"}},
      {"x{a,b}y{c,d", {"xay{c,d", "xby{c,d"}},  // a later unclosed group stays as written
      {"a{b", {"a{b"}},
      {"a{", {"a{"}},
      {"{}", {""}},
      {"{a,a}", {"a", "a"}},
      {"plain", {"plain"}},
      {"}{a}", {"}a"}},
  };
  // The text is streamed with a failure so the failing case can be found.
  for (const Case& c : cases) EXPECT_EQ(expand_braces(c.text), c.expected) << c.text;
}

// Forty two-way groups stand for 2^40 names; only the first 1024 come back, and the very first
// takes the first alternative of every group, so it is forty a's.
TEST(ExpandBracesTest, BoundedWhateverTheTextAsksFor) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "{a,b}";  // 2^40 names
  Names out = expand_braces(many);
  EXPECT_EQ(out.size(), kMaxBraceNames);
  EXPECT_EQ(out.front(), std::string(40, 'a'));

  // A hundred thousand unclosed groups leave the text as written.
  std::string deep(100000, '{');  // never closed: the text itself
  EXPECT_EQ(expand_braces(deep), Names{deep});
  // 1000 nested groups of one alternative each reduce to the x inside them.
  std::string nested = std::string(1000, '{') + "x" + std::string(1000, '}');
  EXPECT_EQ(expand_braces(nested), Names{"x"});
  // Past the work budget the names found so far are all there is.
  std::string huge = std::string(20000, '{') + "x" + std::string(20000, '}');
  // No budget is passed here, yet 20000 levels of the same nesting still end, with no names at
  // all.
  EXPECT_TRUE(expand_braces(huge).empty());
}

// Each case changes one field of a sound definition and expects the first problem, or none. Only
// an exact ".." segment or a leading "/" leaves the directory, so "..x" passes; a ${name} must be
// declared in `variables`; globs must compile; and a whitespace or empty name, of the definition
// or of a global, counts as no name.
TEST(ValidateFrameworkTest, FirstProblemInCheckOrder) {
  struct Case {
    Framework f;
    std::optional<std::string> message;
  };
  // Starts from the sound definition "fw" and applies one change to it.
  auto with = [](auto change) {
    Framework f = named("fw");
    change(f);
    return f;
  };
  const Case cases[] = {
      {named("fw"), std::nullopt},
      {named(" \t"), "a framework needs a name"},
      {with([](Framework& f) { f.entry = {"../x/*.ts"}; }), "fw: '../x/*.ts' must stay inside the project directory"},
      {with([](Framework& f) { f.entry = {"a/../x.ts"}; }), "fw: 'a/../x.ts' must stay inside the project directory"},
      {with([](Framework& f) { f.entry = {"..x/*.ts"}; }), std::nullopt},
      {with([](Framework& f) { f.bases = {"/abs"}; }), "fw: '/abs' must stay inside the project directory"},
      {with([](Framework& f) { f.directories = {"lib/.."}; }), "fw: 'lib/..' must stay inside the project directory"},
      {with([](Framework& f) { f.auto_imports = AutoImports{std::nullopt, {".."}}; }),
       "fw: '..' must stay inside the project directory"},
      {with([](Framework& f) { f.variables = {{"v", "../up"}}; }), "fw: '../up' must stay inside the project directory"},
      {with([](Framework& f) { f.globals = {ScopedGlobals{{"n"}, {"../*.ts"}}}; }),
       "fw: '../*.ts' must stay inside the project directory"},
      {with([](Framework& f) { f.bases = {"${srcDir}"}; }), "fw: '${srcDir}' uses ${srcDir}, which `variables` does not declare"},
      {with([](Framework& f) {
         // The same reference passes once `variables` declares it.
         f.bases = {"${srcDir}"};
         f.variables = {{"srcDir", "."}};
       }),
       std::nullopt},
      {with([](Framework& f) {
         // Every reference is checked, not only the first: a is declared, b is not.
         f.variables = {{"a", "."}};
         f.entry = {"${a}/${b}/*.ts"};
       }),
       "fw: '${a}/${b}/*.ts' uses ${b}, which `variables` does not declare"},
      // An unclosed reference takes the rest as its name; declared, the
      // glob check then trips on the group its "{" opens.
      {with([](Framework& f) { f.entry = {"src/${dir"}; }), "fw: 'src/${dir' uses ${dir}, which `variables` does not declare"},
      {with([](Framework& f) {
         f.entry = {"src/${dir"};
         f.variables = {{"dir", "."}};
       }),
       "fw: glob 'src/${dir': unclosed alternate group; missing '}'"},
      {with([](Framework& f) { f.entry = {"src/[ab.ts"}; }),
       "fw: glob 'src/[ab.ts': unclosed character class; missing ']'"},
      {with([](Framework& f) { f.globals = {ScopedGlobals{{"ok"}, {"[x"}}}; }),
       "fw: glob '[x': unclosed character class; missing ']'"},
      {with([](Framework& f) { f.globals = {std::string(" ")}; }), "fw: a global needs a name"},
      {with([](Framework& f) { f.globals = {ScopedGlobals{{"a", ""}, {}}}; }), "fw: a global needs a name"},
      // The detection lists are never examined.
      {with([](Framework& f) { f.detect.config_files = {"../x", "[", "/abs"}; }), std::nullopt},
      // Inside check before the variable check, path texts before globals.
      {with([](Framework& f) {
         f.entry = {"${x}/../a"};
         f.globals = {std::string("")};
       }),
       "fw: '${x}/../a' must stay inside the project directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(validate_framework(c.f), c.message) << c.f.name;
}

// A 5000-character name and value show as their first 200 characters and "...". The prefix counts
// from the start of the quoted text: "../" leaves 197 a's, "${" 198 and "[" 199, while the
// undeclared variable's own name is cut on its own to 200 a's.
TEST(ValidateFrameworkTest, MessagesQuoteOnlyThePrefixOfALongValue) {
  const std::string tail(5000, 'a');
  const std::string cut = std::string(200, 'a') + "...";
  struct Case {
    Framework f;
    std::string message;
  };
  auto with = [&](auto change) {
    Framework f = named(tail);
    change(f);
    return f;
  };
  const Case cases[] = {
      {with([&](Framework& f) { f.entry = {"../" + tail}; }),
       cut + ": '../" + std::string(197, 'a') + "...' must stay inside the project directory"},
      {with([&](Framework& f) { f.entry = {"${" + tail + "}"}; }),
       cut + ": '${" + std::string(198, 'a') + "...' uses ${" + cut + "}, which `variables` does not declare"},
      {with([&](Framework& f) { f.entry = {"[" + tail}; }),
       cut + ": glob '[" + std::string(199, 'a') + "...': unclosed character class; missing ']'"},
      {with([&](Framework& f) { f.globals = {std::string()}; }), cut + ": a global needs a name"},
  };
  for (const Case& c : cases) EXPECT_EQ(validate_framework(c.f), c.message);
}

// The first call fills an empty list: a's first pattern expands to two names, then b.json follows
// as is.
TEST(ExtendKnownFrameworksTest, ReplacesInPlaceAndExpandsConfigNames) {
  std::vector<KnownFramework> known;
  Framework a = named("a");
  a.detect.config_files = {"a.config.{js,ts}", "b.json"};
  extend_known_frameworks(&known, {a, named("b"), named("c")});
  EXPECT_EQ(known[0].config_file_names, (Names{"a.config.js", "a.config.ts", "b.json"}));

  // The second call appends d and sends both b2 and b3 to index 1, one after the other, so the
  // last definition of a name wins and the place stays the first b's.
  Framework b2 = named("b");
  b2.entry = {"x.ts"};
  Framework b3 = named("b");
  b3.entry = {"y.ts"};
  extend_known_frameworks(&known, {named("d"), b2, b3});
  EXPECT_EQ(names_of(known), (Names{"a", "b", "c", "d"}));
  EXPECT_EQ(known[1].entry, Names{"y.ts"});
}

// Everything one source expands to counts against one budget: for each
// kind of expansion, the largest that fits, then one step more.
TEST(ExpansionBudgetTest, EachKindFitsUpToTheBoundThenTheSourceIsRefused) {
  // The two bounds one source may reach: 4096 expanded names, paths and globs in all, and 262144
  // bytes of built text.
  const std::string too_many = "definitions expand to more than 4096 names, paths and globs";
  const std::string too_long = "definitions expand to more than 262144 bytes";
  // Clears the bases, so that each case's count comes only from the field it grows.
  auto base_less = [] {
    Framework f = named("f");
    f.bases = {};
    return f;
  };
  struct Case {
    const char* label;
    std::function<std::vector<Framework>(size_t)> make;
    size_t fits;  // the largest n that fits
    const std::string& message;
  };
  const Case cases[] = {
      {"config names from alternatives: two each",
       [&](size_t n) {
         Framework f = base_less();
         // Each "{a,b}" gives two names: 2048 patterns make exactly 4096, and 2049 make 4098.
         f.detect.config_files = Names(n, "{a,b}");
         return std::vector<Framework>{f};
       },
       2048, too_many},
      {"a long alternative: every text built on the way counts",
       [&](size_t n) {
         Framework f = base_less();
         f.detect.config_files = {"{" + std::string(n, 'x') + "," + std::string(n, 'y') + "}"};
         return std::vector<Framework>{f};
       },
       65535, too_long},
      {"entry globs",
       [&](size_t n) {
         Framework f = base_less();
         f.entry = Names(n, "a");
         return std::vector<Framework>{f};
       },
       4096, too_many},
      {"scoped globals' globs",
       [&](size_t n) {
         Framework f = base_less();
         f.globals = {ScopedGlobals{{"x"}, Names(n, "a")}};
         return std::vector<Framework>{f};
       },
       4096, too_many},
      {"loaded directories, each joined to each of two bases",
       [&](size_t n) {
         Framework f = named("f");
         f.bases = {"a", "b"};
         f.directories = Names(n, "d");
         return std::vector<Framework>{f};
       },
       1364, too_many},
      {"a variable's default value",
       [&](size_t n) {
         Framework f = base_less();
         f.variables = {{"v", std::string(n, 'x')}};
         f.bases = {"${v}"};
         return std::vector<Framework>{f};
       },
       262140, too_long},
      {"one value named many times in a glob",
       [&](size_t n) {
         Framework f = base_less();
         f.variables = {{"v", std::string(1000, 'x')}};
         // One 1000-byte value named n times makes a glob of n thousand bytes once expanded; 260
         // of them fit, 261 do not.
         f.entry = {repeat_text("${v}", n)};
         return std::vector<Framework>{f};
       },
       260, too_long},
      {"two definitions of one source share the budget",
       [&](size_t n) {
         Framework f = base_less();
         f.entry = Names(n, "a");
         // The same definition twice: 2048 globs each fill one 4096 budget together.
         return std::vector<Framework>{f, f};
       },
       2048, too_many},
  };
  // At `fits` the source is accepted and one step more it is refused; the message checked is the
  // one the refusal wrote.
  for (const Case& c : cases) {
    std::string message;
    EXPECT_TRUE(fits_expansion_budget(c.make(c.fits), &message)) << c.label << ": " << message;
    EXPECT_FALSE(fits_expansion_budget(c.make(c.fits + 1), &message)) << c.label;
    EXPECT_EQ(message, c.message) << c.label;
  }

  // Values that name later variables double at every step: refused long
  // before the 2^40 copies are built.
  Framework chain = base_less();
  // One-character keys rising from 'A', so each key sorts after the one before.
  auto key = [](int i) { return std::string(1, static_cast<char>('A' + i)); };  // in key order
  // Each variable's value names the next one twice, so ${A} stands for 2^40 copies of x.
  for (int i = 0; i < 40; ++i) chain.variables[key(i)] = "${" + key(i + 1) + "}${" + key(i + 1) + "}";
  chain.variables[key(40)] = "x";
  chain.bases = {"${A}"};
  std::string message;
  EXPECT_FALSE(fits_expansion_budget({chain}, &message));
  EXPECT_EQ(message, too_long);
}

// Resolves with the tree's root as the current directory, where velko.frameworks.* is looked for,
// so a test's files are found there.
class ResolveFrameworksTest : public ::testing::Test {
 protected:
  TestTree tree;

  ResolvedFrameworks resolve(FrameworkInputs in = {}) {
    in.current_dir = tree.root();
    return resolve_frameworks(in);
  }
};

// With no inputs: the 56 built-ins, vite first and scrapy last, no forced names and detection on.
TEST_F(ResolveFrameworksTest, DefaultsAreTheBuiltIns) {
  ResolvedFrameworks r = resolve();
  EXPECT_TRUE(r.messages.empty());
  ASSERT_EQ(r.settings.known.size(), 56u);
  EXPECT_EQ(r.settings.known[0].name, "vite");
  EXPECT_EQ(r.settings.known[55].name, "scrapy");
  EXPECT_TRUE(r.settings.forced.empty());
  EXPECT_TRUE(r.settings.detect);
}

// The YAML file is taken before the JSON one, which would fail to parse if it were read.
TEST_F(ResolveFrameworksTest, ProjectFileReplacesInPlaceAndAppends) {
  tree.write("velko.frameworks.yaml",
             "frameworks:\n  - name: next\n    entry: ['routes/**/*.ts']\n  - name: mine\n    detect: {configFiles: [mine.rc]}\n");
  // The JSON file beside it is not read.
  tree.write("velko.frameworks.json", "{not json");
  ResolvedFrameworks r = resolve();
  EXPECT_TRUE(r.messages.empty()) << r.messages[0];
  ASSERT_EQ(r.settings.known.size(), 57u);
  // The project's "next" takes the built-in one's place at index 2 and keeps nothing of it; its
  // bases of "." are not given in the file.
  const KnownFramework& next = r.settings.known[2];
  EXPECT_EQ(next.name, "next");
  EXPECT_EQ(next.entry, Names{"routes/**/*.ts"});
  EXPECT_TRUE(next.detect.config_files.empty());  // nothing of the built-in one
  EXPECT_EQ(next.bases, Names{"."});
  // The new name goes after all 56 built-ins, its config file name expanded.
  EXPECT_EQ(r.settings.known[56].name, "mine");
  EXPECT_EQ(r.settings.known[56].config_file_names, Names{"mine.rc"});
}

TEST_F(ResolveFrameworksTest, FileProblemsAreMessagesAndTheBuiltInsStay) {
  struct Case {
    const char* file;
    const char* text;  // null: not written
    std::string message;
  };
  const Case cases[] = {
      {"missing.yaml", nullptr, "missing.yaml: No such file or directory (os error 2)"},
      {"defs.JSON", R"({"frameworks": [{"name": "x", "name": "y"}]})", "defs.JSON: frameworks[0]: duplicate field `name`"},
      {"defs.txt", "frameworks:\n  - name: x\n    entry: ['../up']\n",
       "defs.txt: x: '../up' must stay inside the project directory"},
      {".json", "frameworks: []\nother: 1\n",
       ".json: unknown field `other`, expected `frameworks` at line 2 column 1"},  // no extension: YAML
      {"two.yaml", "frameworks:\n  - name: ok\n  - name: ''\n", "two.yaml: a framework needs a name"},
      // 64 names, 65 times: measured before the definitions are checked.
      {"aliases.yaml",
       "frameworks:\n  - name: ''\n    detect:\n      configFiles: [&p 'c{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}'"
       ", *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p"
       ", *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p"
       ", *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p, *p]\n",
       "aliases.yaml: definitions expand to more than 4096 names, paths and globs"},
  };
  for (const Case& c : cases) {
    // Cases with no text leave the file unwritten, so reading it fails.
    if (c.text) tree.write(c.file, c.text);
    FrameworkInputs in;
    in.file = tree.path(c.file);
    ResolvedFrameworks r = resolve(in);
    // One message even for aliases.yaml: its six two-way groups give 64 names and the anchor with
    // its aliases names the pattern 65 times, 4160 in all, so the budget refuses it before the
    // empty name is checked.
    ASSERT_EQ(r.messages.size(), 1u) << c.file;
    // The shown path is the file's full path inside the tree.
    EXPECT_EQ(r.messages[0], tree.path("").native() + c.message);
    EXPECT_EQ(r.settings.known.size(), 56u) << c.file;
  }
}

// One bad inline definition keeps out the good one beside it, while the project file's definition,
// another source, is still added.
TEST_F(ResolveFrameworksTest, InlineDefinitionsAreAllOrNothing) {
  tree.write("velko.frameworks.yml", "frameworks:\n  - name: from-file\n");
  Framework bad = named("bad");
  bad.bases = {"/abs"};
  FrameworkInputs in;
  in.inline_definitions = {named("good"), bad};
  ResolvedFrameworks r = resolve(in);
  EXPECT_EQ(r.messages, Names{"bad: '/abs' must stay inside the project directory"});
  EXPECT_EQ(r.settings.known.size(), 57u);
  EXPECT_EQ(r.settings.known.back().name, "from-file");

  // An inline definition named like the file's replaces it at index 56 in place; good is appended
  // after it.
  Framework inline_next = named("from-file");
  inline_next.entry = {"inline.ts"};
  in.inline_definitions = {named("good"), inline_next};
  r = resolve(in);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(names_of(r.settings.known).back(), "good");
  EXPECT_EQ(r.settings.known[56].entry, Names{"inline.ts"});  // replaced the file's, in place
}

TEST_F(ResolveFrameworksTest, InlineDefinitionsPastTheirBudgetAreLeftOut) {
  // Each source has a budget of its own: the file's 3000 globs and the
  // inline 3000 both fit.
  std::string globs = "['a'" + repeat_text(", 'a'", 2999) + "]";
  tree.write("velko.frameworks.yml", "frameworks:\n  - name: from-file\n    entry: " + globs + "\n");
  Framework many = named("many");
  many.entry = Names(3000, "a");
  FrameworkInputs in;
  in.inline_definitions = {named("good"), many};
  ResolvedFrameworks r = resolve(in);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(names_of(r.settings.known).back(), "many");

  // 5000 globs are past the budget: the inline source is refused with the budget message alone,
  // before bad's absolute base is checked, and none of the three is added.
  many.entry = Names(5000, "a");
  Framework bad = named("bad");
  bad.bases = {"/abs"};
  in.inline_definitions = {named("good"), many, bad};
  r = resolve(in);
  EXPECT_EQ(r.messages, Names{"definitions expand to more than 4096 names, paths and globs"});
  EXPECT_EQ(names_of(r.settings.known).back(), "from-file");
}

// Detection is switched off, yet the forced names are still checked and kept as given. Matching is
// case-sensitive, so "Next" is unknown while "next" is not, and a 300-character name is quoted by
// its first 200 characters and "...".
TEST_F(ResolveFrameworksTest, ForcedNamesAndTheSwitch) {
  FrameworkInputs in;
  in.forced = {"next", "nope", "Next", std::string(300, 'n')};
  in.no_frameworks = true;
  ResolvedFrameworks r = resolve(in);
  const std::string unknown = "' is not a framework velko knows (velko --list-frameworks prints them)";
  const std::string long_prefix = in.forced[3].substr(0, 200);
  EXPECT_EQ(r.messages, (Names{"'nope" + unknown, "'Next" + unknown, "'" + long_prefix + "..." + unknown}));
  EXPECT_EQ(r.settings.forced, in.forced);
  EXPECT_FALSE(r.settings.detect);
}

// Padding counts characters, not bytes: the second name is two characters in three bytes and gets
// four spaces to reach width 6. Config files show as their patterns, not the expanded names, then
// dependencies and package.json keys; a definition with nothing to detect ends after the two
// spaces.
TEST(FrameworkListLinesTest, PaddedNameThenSignals) {
  std::vector<KnownFramework> known;
  Framework none = named("none");
  Framework keys = named("k\xc3\xa9");  // two bytes, one character
  keys.detect.dependencies = {"@x/*"};
  keys.detect.package_json_keys = {"jest"};
  extend_known_frameworks(&known, {builtin_frameworks()[0], none, keys});
  EXPECT_EQ(framework_list_lines(known, 6),
            (Names{"vite    vite.config.{js,mjs,cjs,ts,mts,cts}, dependency vite", "none    ",
                   "k\xc3\xa9      dependency @x/*, package.json \"jest\""}));
  // Width 0 pads nothing; the two separating spaces remain.
  EXPECT_EQ(framework_list_lines(known, 0)[1], "none  ");
}

}  // namespace
}  // namespace vrn
