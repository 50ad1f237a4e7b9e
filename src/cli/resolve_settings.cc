#include "cli/resolve_settings.h"

#include <algorithm>
#include <cstdlib>

#include "support/file.h"
#include "support/path.h"

namespace vrn {

// Provisional: the command line alone, until the configuration section and
// the full validation land.
ResolvedSettings resolve_settings(const Cli& cli) {
  ResolvedSettings out;
  Settings& s = out.settings;
  s.paths = cli.paths;
  s.entry = cli.entry;
  s.ignore = cli.ignore;
  s.formats = cli.formats;
  if (cli.min_confidence) s.min_confidence = std::min<uint8_t>(*cli.min_confidence, 100);
  if (cli.min_lines) s.min_lines = *cli.min_lines;
  s.include_tests = cli.include_tests;
  s.include_entry_exports = cli.include_entry_exports;
  s.no_gitignore = cli.no_gitignore;
  s.follow_symlinks = cli.follow_symlinks;
  s.workers = cli.workers;
  s.threshold = cli.threshold;
  if (!cli.reporters.empty()) s.reporters = cli.reporters;
  s.output_dir = cli.output;
  s.exit_code = cli.exit_code;
  s.no_colors = cli.no_colors || std::getenv("NO_COLOR") != nullptr;
  s.silent = cli.silent;
  for (const fs::path& p : cli.paths) {
    if (!path_exists(p)) out.issues.push_back({true, "path does not exist: " + path_to_text(p)});
  }
  return out;
}

}  // namespace vrn
