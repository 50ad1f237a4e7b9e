/*
 * Tests the registry entry, the script test, the file flags and the pyproject.toml entry scan of
 * PythonLanguage. Each test runs a table of cases against one call and prints the input on a
 * mismatch. The manifest tests use two helpers. `entries` turns the scan's paths into strings.
 * `candidates` builds the four files that one module name expands to, so each expected list is
 * those groups of four in module order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/python/pyproject_entries.h"
#include "lang/python/python_language.h"

namespace vrn {
namespace {

TEST(PyLanguageData, Registry) {
  // Slot 1 of LANGUAGES holds Python; 17 entry globs are the 16 conventional file names plus the
  // stub pattern.
  EXPECT_EQ(language_for_format("python"), LANGUAGES[1]);
  EXPECT_EQ(LANGUAGES[1]->name(), "python");
  EXPECT_EQ(LANGUAGES[1]->manifest_names().size(), 1u);
  EXPECT_EQ(LANGUAGES[1]->manifest_names()[0], "pyproject.toml");
  EXPECT_EQ(LANGUAGES[1]->entry_globs().size(), 17u);
  EXPECT_EQ(LANGUAGES[1]->test_globs().size(), 3u);
  EXPECT_TRUE(LANGUAGES[1]->config_file_names().empty());
}

TEST(PyLanguageData, IsScript) {
  struct Case {
    std::string_view text;
    bool script;
  };
  // Each piece runs from one mention of __name__ to the next. In "log(__name__)\nif __name__ ==
  // '__main__'", the first piece ")\nif " fails the "==" test and the second passes.
  const Case cases[] = {
      {"#!/usr/bin/env python3\nprint(1)\n", true},
      {"#!", true},
      {"#", false},
      {"", false},
      {"if __name__ == '__main__':\n    main()\n", true},
      {"if __name__  ==  \"__main__\":\n", true},
      {"if __name__ ==\n'__main__':\n", true},  // white space includes line breaks
      {"if '__main__' == __name__:\n", false},  // the name on the right
      {"print(__name__)\nx == '__main__'\n", false},
      // The piece after each mention ends at the next one.
      {"log(__name__)\nif __name__ == '__main__': run()\n", true},
      {"a = __name__ == 'x'\nb = __name__\nc = '__main__'\n", false},
      {"if __name__ != '__main__':\n", false},
      {"def main(): pass\n", false},
  };
  PythonLanguage py;
  for (const Case& c : cases) EXPECT_EQ(py.is_script(c.text), c.script) << c.text;
}

TEST(PyLanguageData, FileFlags) {
  PythonLanguage py;
  // The third field is true only for stubs, and the last is true for every path, since file_flags
  // always sets attribute_rule.
  const FileFlags package{true, true, false, true};
  const FileFlags plain{false, false, false, true};
  EXPECT_EQ(py.file_flags("pkg/__init__.py"), package);
  EXPECT_EQ(py.file_flags("__init__.py"), package);
  EXPECT_EQ(py.file_flags("pkg/x__init__.py"), package);  // a plain suffix test
  EXPECT_EQ(py.file_flags("pkg/mod.py"), plain);
  EXPECT_EQ(py.file_flags("__init__.pyx"), plain);
  // Stubs are declaration files; a stub __init__ is still no package marker.
  const FileFlags stub{false, false, true, true};
  EXPECT_EQ(py.file_flags("pkg/__init__.pyi"), stub);
  EXPECT_EQ(py.file_flags("pkg/mod.pyi"), stub);
  EXPECT_EQ(py.file_flags(".pyi"), stub);
  // Only the final suffix counts, so a file ending in .py after .pyi is plain.
  EXPECT_EQ(py.file_flags("pkg/mod.pyi.py"), plain);
  // The suffix test is case-sensitive, so .PYI is no stub.
  EXPECT_EQ(py.file_flags("pkg/mod.PYI"), plain);
}

// The root "/proj" is prefixed to every path returned, which `candidates` mirrors.
std::vector<std::string> entries(std::string_view text) {
  std::vector<std::string> out;
  for (const fs::path& p : PythonLanguage().manifest_entries("/proj", "pyproject.toml", text)) out.push_back(p.native());
  return out;
}

// The order is the root module file, the root package init, then the same two under src/.
std::vector<std::string> candidates(std::string_view module) {
  return {"/proj/" + std::string(module) + ".py", "/proj/" + std::string(module) + "/__init__.py",
          "/proj/src/" + std::string(module) + ".py", "/proj/src/" + std::string(module) + "/__init__.py"};
}

// Dots become separators and empty parts are dropped, so ".a..b." gives a/b; a name with no parts
// gives no candidates.
TEST(PyLanguageData, ModuleEntryCandidates) {
  std::vector<std::string> got;
  for (const fs::path& p : module_entry_candidates("/proj", "tool.main")) got.push_back(p.native());
  EXPECT_EQ(got, candidates("tool/main"));
  got.clear();
  for (const fs::path& p : module_entry_candidates("/proj", ".a..b.")) got.push_back(p.native());
  EXPECT_EQ(got, candidates("a/b"));
  EXPECT_TRUE(module_entry_candidates("/proj", "...").empty());
  EXPECT_TRUE(module_entry_candidates("/proj", "").empty());
}

TEST(PyLanguageData, ManifestEntries) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> modules;  // as paths below /proj
  };
  const Case cases[] = {
      {"[project.scripts]\napp = 'pkg.cli:main'\n", {"pkg/cli"}},
      {"[project.gui-scripts]\ngui = \"pkg.gui:run\"\n", {"pkg/gui"}},
      {"[tool.poetry.scripts]\nx = \"tool:go\"\n", {"tool"}},
      {"[project.entry-points.'console_scripts']\nx = \"a.b:c\"\n", {"a/b"}},
      {"[tool.poetry.plugins.'x.y']\nx = \"a:c\"\n", {"a"}},
      {"[project]\nname = \"pkg\"\n[tool.poetry]\nname = 'p'\n[tool.poetry.dependencies]\npython = '3'\n", {}},
      // A section ends at the next header of any kind.
      {"[project.scripts]\na = 'one:m'\n[project.urls]\nhome = 'x'\n", {"one"}},
      {"[ project.scripts ]\na = 'one:m'\n", {"one"}},
      // A comment after the bracket: no header; here no section is open.
      {"[project.scripts]  # scripts\na = 'one:m'\n", {}},
      // ... and here the section above stays open and the line is no entry.
      {"[project.scripts]\n[project.scripts]  # again\na = 'one:m'\n", {"one"}},
      {"[project.scripts]\nname = 'pkg.mod'\n", {"pkg/mod"}},
      {"[project.scripts]\nx = 'pkg.mod:attr',\n", {"pkg/mod"}},
      {"[project.scripts]\nx = 'some tool --flag'\n", {}},
      {"[project.scripts]\n# a = 'commented:out'\n\nno equals sign\nb = 'two:m'\n", {"two"}},
      {"[project.scripts]\nx = { reference = 'a' }\n", {}},
      {"[project.scripts]\nx = ''\n", {}},
      {"[project.scripts]\nx = 'modül.ü:f'\n", {"modül/ü"}},
      {"[[project.scripts]]\nx = 'a:b'\n", {}},
      {"not toml at all", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (std::string_view m : c.modules) {
      for (std::string& p : candidates(m)) expected.push_back(std::move(p));
    }
    EXPECT_EQ(entries(c.text), expected) << c.text;
  }
  // Line ends do not matter.
  EXPECT_EQ(entries("[project.scripts]\r\na = 'x.y:z'\r\nb = 'w:v'\r\n"), entries("[project.scripts]\na = 'x.y:z'\nb = 'w:v'\n"));
  // One module gives exactly four paths, so the CR did not split or drop the value.
  EXPECT_EQ(entries("[project.scripts]\r\na = 'x.y:z'\r\n").size(), 4u);
}

}  // namespace
}  // namespace vrn
