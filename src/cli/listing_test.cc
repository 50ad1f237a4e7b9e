/*
 * Pins the exact output of the two listings. The defaults test compares the whole debug JSON for a
 * default Settings, which fixes key order, two-space indentation and every default value. The
 * values test searches for fragments written by options that have been set, including non-finite
 * and tiny thresholds. The frameworks test feeds in a name and rules that carry control
 * characters, and checks that they come out escaped with the second column still aligned.
 */
#include "cli/listing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vrn {
namespace {

TEST(DebugJson, Defaults) {
  // The empty formats list expands to all language formats in sorted order, and reporters default
  // to console alone.
  EXPECT_EQ(debug_json(Settings{}), R"({
  "categories": [
    "unused-file",
    "unused-export",
    "unused-symbol",
    "unused-import"
  ],
  "entry": [],
  "exitCode": null,
  "followSymlinks": false,
  "formats": [
    "astro",
    "javascript",
    "jsx",
    "python",
    "svelte",
    "tsx",
    "typescript",
    "vue"
  ],
  "formatsExts": {},
  "frameworks": {
    "detect": true,
    "forced": [],
    "known": []
  },
  "ignore": [],
  "includeEntryExports": false,
  "includeTests": false,
  "maxSize": null,
  "minConfidence": 60,
  "minLines": 0,
  "noColors": false,
  "noGitignore": false,
  "outputDir": "report",
  "paths": [],
  "reporters": [
    "console"
  ],
  "rustDiagnostics": false,
  "silent": false,
  "threshold": null,
  "workers": null
})");
}

TEST(DebugJson, Values) {
  Settings s;
  s.threshold = 10.0;
  s.max_size = 512000;
  s.workers = 4;
  s.exit_code = -3;
  // A duplicate format and a format that is not built in are both written as given.
  s.formats = {"vue", "mylang", "vue"};
  // mylang is inserted first, but the output expects b before it.
  s.formats_exts = {{"mylang", {"my", "mine"}}, {"b", {"x"}}};
  // The second path holds a byte that is not valid UTF-8; the JSON still contains a string for it.
  s.paths = {"src", fs::path("bad\xff")};
  s.reporters = {"Console", "json"};
  s.frameworks.forced = {"next"};
  s.frameworks.known.resize(2);
  s.frameworks.known[0].name = "astro";
  s.frameworks.known[1].name = "next";
  // Only presence is reported, so rustDiagnostics becomes true whatever the text holds.
  s.rust_diagnostics = RustDiagnosticsInput{"text", std::nullopt};
  std::string text = debug_json(s);
  for (std::string_view piece : {
           "\"exitCode\": -3,",
           "\"formats\": [\n    \"vue\",\n    \"mylang\",\n    \"vue\"\n  ],",
           "\"formatsExts\": {\n    \"b\": [\n      \"x\"\n    ],\n    \"mylang\": [\n      \"my\",\n      \"mine\"\n    ]\n  },",
           "\"forced\": [\n      \"next\"\n    ],\n    \"known\": [\n      \"astro\",\n      \"next\"\n    ]",
           "\"maxSize\": 512000,",
           "\"paths\": [\n    \"src\",\n    \"bad\xef\xbf\xbd\"\n  ],",
           "\"reporters\": [\n    \"Console\",\n    \"json\"\n  ],",
           "\"rustDiagnostics\": true,",
           "\"threshold\": 10.0,",
           "\"workers\": 4\n}",
       }) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  }
  // Each non-finite value must turn into null and not into a bare token.
  for (double not_finite : {NAN, INFINITY, -INFINITY}) {
    s.threshold = not_finite;
    EXPECT_NE(debug_json(s).find("\"threshold\": null,"), std::string::npos);
  }
  // A negative in-range-looking value is printed as it is, with no null substitution.
  s.threshold = -0.5;
  EXPECT_NE(debug_json(s).find("\"threshold\": -0.5,"), std::string::npos);
  // Never an exponent.
  s.threshold = 1e-07;
  EXPECT_NE(debug_json(s).find("\"threshold\": 0.0000001,"), std::string::npos);
}

TEST(ListFrameworks, ControlCharactersShowAsEscapesAndTheColumnsStayAligned) {
  FrameworkSettings frameworks;
  Framework evil;
  evil.name = "\x1b]0;PWN\x07\x1b[31mEVIL";
  evil.detect.config_files = {"a\rb.js"};
  evil.detect.dependencies = {"\xc2\x9b" "2J"};
  evil.detect.package_json_keys = {"k\n"};
  Framework plain;
  plain.name = "plain";
  plain.detect.dependencies = {"dep"};
  // The known list is built from the two definitions, evil first.
  extend_known_frameworks(&frameworks.known, {evil, plain});
  // The escaped name is the widest, so plain is padded out to the same column. Each rule's control
  // character also shows as an escape rather than raw.
  EXPECT_EQ(list_frameworks_text(frameworks),
            "\\x1b]0;PWN\\x07\\x1b[31mEVIL  a\\rb.js, dependency \\u009b2J, package.json \"k\\n\"\n"
            "plain                       dependency dep");
}

}  // namespace
}  // namespace vrn
