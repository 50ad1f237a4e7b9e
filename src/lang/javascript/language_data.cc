// The constant operations of JavaScriptLanguage: formats, globs, file names,
// the script test and the file-name marks.
#include "lang/javascript/javascript_language.h"

#include "support/path.h"

namespace vrn {

namespace {

// formats() and the other getters return spans over these static arrays, so the views they hand
// out stay valid for the life of the program.
constexpr std::string_view kFormats[] = {"javascript", "jsx", "typescript", "tsx", "vue", "svelte", "astro"};

constexpr std::string_view kManifests[] = {"package.json"};

// The story glob appears again as the last entry glob, so a story file is both a test and an
// entry.
constexpr std::string_view kTestGlobs[] = {
    "**/*.{test,spec}.{js,jsx,mjs,cjs,ts,tsx,mts,cts}",
    "**/*.stories.{js,jsx,ts,tsx}",
};

// Order matters: language_data_test names these globs by their 1-based position and checks that
// there are 23. The cli and server globs leave out jsx and tsx, so "src/cli.tsx" matches none of
// them.
constexpr std::string_view kEntryGlobs[] = {
    "index.{js,jsx,mjs,cjs,ts,tsx,mts,cts}",
    "src/index.{js,jsx,mjs,cjs,ts,tsx,mts,cts}",
    "main.{js,jsx,mjs,cjs,ts,tsx,mts,cts}",
    "src/main.{js,jsx,mjs,cjs,ts,tsx,mts,cts}",
    "cli.{js,mjs,cjs,ts,mts,cts}",
    "src/cli.{js,mjs,cjs,ts,mts,cts}",
    "server.{js,mjs,cjs,ts,mts,cts}",
    "src/server.{js,mjs,cjs,ts,mts,cts}",
    "**/*.d.{ts,mts,cts}",
    "**/*.config.{js,jsx,mjs,cjs,ts,tsx,mts,cts}",
    "**/.*rc.{js,mjs,cjs,ts}",
    "**/{webpack,rollup,vite,esbuild,rspack}.*.{js,mjs,cjs,ts,mts,cts}",
    "**/pages/**/*.{js,jsx,ts,tsx,vue,svelte,astro}",
    "**/app/**/{page,layout,route,loading,error,not-found,template,default}.{js,jsx,ts,tsx}",
    "**/src/routes/**/*.{js,ts,svelte}",
    "**/layouts/**/*.{vue,svelte,astro}",
    "**/app.{vue,svelte}",
    "**/error.{vue,svelte,astro}",
    "**/routes/**/*.{js,jsx,ts,tsx}",
    "**/middleware.{js,ts}",
    "**/instrumentation.{js,ts}",
    "**/service-worker.{js,ts}",
    "**/*.stories.{js,jsx,ts,tsx}",
};

// Exact file names, not globs. There are 19, a count the tests check.
constexpr std::string_view kConfigFileNames[] = {
    "tsconfig.json",    "jsconfig.json",     "package.json",     "vite.config.js",  "vite.config.ts",
    "vite.config.mjs",  "vite.config.mts",   "vite.config.cjs",  "svelte.config.js", "svelte.config.ts",
    "svelte.config.mjs", "nuxt.config.ts",   "nuxt.config.js",   "nuxt.config.mjs", "nuxt.config.mts",
    "wxt.config.ts",    "wxt.config.js",     "wxt.config.mjs",   "wxt.config.mts",
};

}  // namespace

std::string_view JavaScriptLanguage::name() const { return "js"; }
std::span<const std::string_view> JavaScriptLanguage::formats() const { return kFormats; }
std::span<const std::string_view> JavaScriptLanguage::entry_globs() const { return kEntryGlobs; }
std::span<const std::string_view> JavaScriptLanguage::test_globs() const { return kTestGlobs; }
std::span<const std::string_view> JavaScriptLanguage::manifest_names() const { return kManifests; }
std::span<const std::string_view> JavaScriptLanguage::config_file_names() const { return kConfigFileNames; }

// Only a "#!" at byte 0 counts. A leading byte-order mark makes the text no script, unlike
// parse_jsonc, which drops the mark before it looks for "#!".
bool JavaScriptLanguage::is_script(std::string_view text) const { return text.starts_with("#!"); }

FileFlags JavaScriptLanguage::file_flags(std::string_view rel_path) const {
  // A backslash belongs to the file's name, as on the disk.
  std::string_view name = path_file_name(rel_path);
  FileFlags flags;
  // An index file is any name that starts with "index." and has no ".test." or ".spec." part. The
  // test is case-sensitive, so "Index.ts" is not one, and neither is a bare "index".
  flags.package_index = name.size() >= 6 && name.starts_with("index.") &&
                        name.find(".test.") == std::string_view::npos && name.find(".spec.") == std::string_view::npos;
  // Case-sensitive suffixes: "a.D.ts" and "a.d.tsx" are not declaration files, while ".d.ts" alone
  // is.
  flags.declaration_file = name.ends_with(".d.ts") || name.ends_with(".d.mts") || name.ends_with(".d.cts");
  return flags;
}

}  // namespace vrn
