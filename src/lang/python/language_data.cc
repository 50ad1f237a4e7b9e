// The constant operations of PythonLanguage: formats, globs, manifest names,
// the script test and the file-name marks.
#include "lang/python/python_language.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vrn {

namespace {

constexpr std::string_view kFormats[] = {"python"};

constexpr std::string_view kManifests[] = {"pyproject.toml"};

// Conventional program, server, task and test-configuration files.
constexpr std::string_view kEntryGlobs[] = {
    "**/__main__.py", "**/manage.py",   "**/wsgi.py",  "**/asgi.py", "**/setup.py",  "**/conftest.py",
    "**/settings.py", "**/urls.py",     "**/celery.py", "**/tasks.py", "**/cli.py",   "**/main.py",
    "**/app.py",      "**/run.py",      "**/server.py", "**/worker.py",
    // Stubs are read by type checkers, never imported at run time: like
    // TypeScript's declaration files they are entries, not dead files.
    "**/*.pyi",
};

constexpr std::string_view kTestGlobs[] = {"**/test_*.py", "**/*_test.py", "**/conftest.py"};

constexpr std::string_view kInit = "__init__.py";

// The text without leading Unicode white space.
std::string_view trim_start(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t pos = start;
    if (!is_unicode_space(decode_utf8(text, &pos))) break;
    start = pos;
  }
  return text.substr(start);
}

}  // namespace

std::string_view PythonLanguage::name() const { return "python"; }
std::span<const std::string_view> PythonLanguage::formats() const { return kFormats; }
std::span<const std::string_view> PythonLanguage::entry_globs() const { return kEntryGlobs; }
std::span<const std::string_view> PythonLanguage::test_globs() const { return kTestGlobs; }
std::span<const std::string_view> PythonLanguage::manifest_names() const { return kManifests; }

bool PythonLanguage::is_script(std::string_view text) const {
  if (text.starts_with("#!")) return true;
  // A `__name__ == ...` comparison with "__main__" after it, before the
  // next mention of __name__.
  constexpr std::string_view kName = "__name__";
  size_t at = text.find(kName);
  while (at != std::string_view::npos) {
    const size_t from = at + kName.size();
    const size_t next = text.find(kName, from);
    std::string_view piece = trim_start(text.substr(from, next == std::string_view::npos ? next : next - from));
    if (piece.starts_with("==") && piece.find("__main__") != std::string_view::npos) return true;
    at = next;
  }
  return false;
}

FileFlags PythonLanguage::file_flags(std::string_view rel_path) const {
  FileFlags flags;
  flags.attribute_rule = true;
  // A stub declares what its module holds; it runs nothing of its own.
  flags.declaration_file = rel_path.ends_with(".pyi");
  if (rel_path.ends_with(kInit)) {
    flags.package_marker = true;
    flags.package_index = true;
  }
  return flags;
}

}  // namespace vrn
