/*
 * Builds the run's Settings from the parsed command line, the configuration section and facts
 * about the process, in a fixed sequence of steps that record warnings or errors instead of
 * stopping. Resolver holds the inputs by reference, the Settings being filled, the issue list and
 * the loaded Section. configuration() must run first because every later step reads section, and
 * wherever both sources exist the command-line value wins. process_environment gathers the working
 * directory, NO_COLOR and a bounded stdin reader, and tests substitute their own. The free parsers
 * turn size texts and format-extension texts into values.
 */
#include "cli/resolve_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cli/config_section.h"
#include "lang/language.h"
#include "reporter/common.h"
#include "reporter/reporter.h"
#include "support/out_of_memory.h"
#include "support/path.h"
#include "support/unicode.h"

namespace vrn {

namespace {

// settings starts default-constructed and each step overwrites only its own fields, so anything no
// step sets keeps the Settings defaults.
struct Resolver {
  const Cli& cli;
  const SettingsEnvironment& env;
  Settings settings;
  std::vector<ConfigIssue> issues;
  Section section;

  // Issues keep the order in which they arise; the bool marks an error.
  void warn(std::string message) { issues.push_back({false, std::move(message)}); }
  void error(std::string message) { issues.push_back({true, std::move(message)}); }

  // 1.
  void configuration() {
    ConfigLoad load;
    // A failing --config that the user named is an error. A discovered file that fails, or a
    // working directory that cannot be determined, only warns.
    if (cli.config) {
      load = load_config_file(*cli.config);
      if (load.failed()) error(load.error);
    } else if (!env.current_dir) {
      warn(env.current_dir_error + "; ignoring it");
    } else {
      load = discover_config(*env.current_dir);
      if (load.failed()) warn(load.error + "; ignoring it");
    }
    // After a failure section stays default-constructed, so later steps see no configuration
    // values.
    if (!load.failed() && load.section) section = std::move(*load.section);
  }

  // 2.
  void categories() {
    std::vector<Category> chosen;
    // Each entry is trimmed, blank entries are skipped, and any casing of all adds every category.
    for (const std::string& raw : cli_or_config_list(cli.categories, section.categories)) {
      std::string_view name = trim_unicode(raw);
      if (name.empty()) continue;
      // The length check comes first, so ALL matches while a longer word such as allx goes on to
      // parse_category.
      if (name.size() == 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'a' &&
          std::tolower(static_cast<unsigned char>(name[1])) == 'l' &&
          std::tolower(static_cast<unsigned char>(name[2])) == 'l') {
        chosen.insert(chosen.end(), kAllCategories.begin(), kAllCategories.end());
        continue;
      }
      std::string err;
      if (std::optional<Category> c = parse_category(name, &err)) {
        chosen.push_back(*c);
      } else {
        error("--categories: " + err);
      }
    }
    // Sorting then unique removes repeats, so all,file yields each category once. member and Files
    // give UnusedFile, UnusedMember in enum order. An empty result, from blanks or an empty config
    // list, falls back to the defaults.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (chosen.empty()) chosen.assign(kDefaultCategories.begin(), kDefaultCategories.end());
    settings.categories = std::move(chosen);
  }

  // 3.
  void min_confidence() {
    // The uint8_t type already caps any value at 255. With neither source set, the default is 60.
    uint8_t value = cli.min_confidence ? *cli.min_confidence : section.min_confidence.value_or(60);
    if (value > 100) {
      warn("--min-confidence: " + std::to_string(value) + " is above 100, which would hide every finding; using 100");
      value = 100;
    }
    settings.min_confidence = value;
  }

  // 4. An out-of-range threshold is kept: below 0 it fails every run, above
  // 100 never; the warning says so up front.
  void threshold() {
    settings.threshold = cli.threshold ? cli.threshold : section.threshold;
    // The negated range test also catches NaN, because every comparison with NaN is false.
    if (settings.threshold && !(*settings.threshold >= 0.0 && *settings.threshold <= 100.0)) {
      warn("--threshold: " + display_double(*settings.threshold) + " is outside 0-100");
    }
  }

  // 5.
  void max_size() {
    // Only the command line can set max_size; a text that does not parse leaves it empty and only
    // warns.
    if (!cli.max_size) return;
    settings.max_size = parse_size(*cli.max_size);
    if (!settings.max_size) {
      warn("--max-size: '" + *cli.max_size + "' is not a size like 500kb or 2mb; ignoring it");
    }
  }

  // 6, 7.
  void formats() {
    // formats_exts is parsed before the check, so a format declared there, such as mylang:my,
    // counts as known for --format whatever the argument order.
    if (cli.formats_exts) settings.formats_exts = parse_formats_exts(*cli.formats_exts);
    std::vector<std::string_view> known = language_formats();
    for (const std::string& name : cli.formats) {
      // Each --format value is matched whole: python,jsx is a single unknown name.
      bool ok = std::find(known.begin(), known.end(), name) != known.end() || settings.formats_exts.count(name) > 0;
      if (!ok) error("--format: '" + name + "' is not a format velko analyzes (run --list to see them)");
    }
    settings.formats = cli.formats;
  }

  // 8. Unknown names stay in the list; the run skips them with a warning.
  void reporters() {
    // An empty command-line list keeps the default reporters. Names are compared exactly, so
    // Console warns while console does not.
    if (!cli.reporters.empty()) settings.reporters = cli.reporters;
    std::span<const std::string_view> known = known_reporter_names();
    for (const std::string& name : settings.reporters) {
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        warn("unknown reporter '" + name + "'; it will be skipped");
      }
    }
  }

  // 9, 10.
  void frameworks() {
    std::vector<std::string> forced = cli_or_config_list(cli.framework, section.framework);
    // A command-line --no-frameworks, or a true noFrameworks in the config, turns frameworks off.
    bool no_frameworks = cli.no_frameworks || section.no_frameworks.value_or(false);
    if (no_frameworks && !forced.empty()) warn("--no-frameworks turns --framework off as well");
    FrameworkInputs inputs;
    inputs.file = cli.frameworks_config;
    // A frameworks file given on the command line wins over the one named in the config.
    if (!inputs.file && section.frameworks_config) inputs.file = fs::path(*section.frameworks_config);
    if (section.frameworks) inputs.inline_definitions = *section.frameworks;
    inputs.forced = std::move(forced);
    inputs.no_frameworks = no_frameworks;
    inputs.current_dir = env.current_dir;
    ResolvedFrameworks resolved = resolve_frameworks(inputs);
    settings.frameworks = std::move(resolved.settings);
    // Every message from resolve_frameworks becomes an error.
    for (const std::string& message : resolved.messages) error("frameworks: " + message);
  }

  // 11.
  static std::string read_failure(const ReadResult& r) {
    // For TooLarge the reader's own text is replaced by one that names the limit; any other
    // failure keeps the reader's text.
    if (r.status == ReadStatus::TooLarge) return "more than 1 GiB of compiler output; velko reads no more than that";
    return r.error;
  }

  void rust_diagnostics() {
    std::optional<fs::path> path = cli.rust_diagnostics;
    if (!path && section.rust_diagnostics) path = fs::path(*section.rust_diagnostics);
    if (!path) return;
    std::string text;
    // A path of exactly "-" means standard input, and base_dir stays empty because there is no
    // file to resolve against.
    if (path->native() == "-") {
      // Without a stdin reader the read counts as an I/O failure.
      ReadResult r = env.read_stdin ? env.read_stdin(&text) : ReadResult{ReadStatus::IoError, "no standard input"};
      if (!r.ok()) {
        error("--rust-diagnostics: could not read stdin: " + read_failure(r));
        return;
      }
      settings.rust_diagnostics = RustDiagnosticsInput{std::move(text), std::nullopt};
      return;
    }
    ReadResult r = read_named_file(*path, &text, kRustDiagnosticsLimit);
    if (!r.ok()) {
      error("--rust-diagnostics: " + path_to_text(*path) + ": " + read_failure(r));
      return;
    }
    // Paths inside the diagnostics are resolved against the file's directory. A bare file name has
    // an empty parent, so "." is used instead; /dev/fd/5 gives /dev/fd.
    fs::path base = path->parent_path();
    if (base.empty()) base = ".";
    settings.rust_diagnostics = RustDiagnosticsInput{std::move(text), std::move(base)};
  }

  // 12. A root that cannot be read would be walked as an empty project
  // and pass for one without dead code. Without paths the walk starts at
  // ".", which is checked the same way.
  void scan_paths() {
    for (const fs::path& p : cli.paths) scan_path(p);
    if (cli.paths.empty()) scan_path(".");
    // The stored list stays empty when no path was given; the default "." is only checked, never
    // stored.
    settings.paths = cli.paths;
  }

  void scan_path(const fs::path& path) {
    // open_error yields an errno value, 0 when the path can be opened; an out-of-memory code is
    // thrown before anything is reported.
    const int err = open_error(path);
    throw_if_out_of_memory(err);
    // Only ENOENT is worded as does not exist, and a dangling link reports it too. Any other code
    // is shown with the operating system's text.
    if (err == ENOENT) {
      error("path does not exist: " + path_to_text(path));
    } else if (err != 0) {
      error("cannot read " + path_to_text(path) + ": " + os_error_text(err));
    }
  }

  // 13.
  void the_rest() {
    settings.entry = cli_or_config_list(cli.entry, section.entry);
    settings.ignore = cli_or_config_list(cli.ignore, section.ignore);
    settings.include_tests = cli.include_tests || section.include_tests.value_or(false);
    settings.include_entry_exports = cli.include_entry_exports || section.include_entry_exports.value_or(false);
    // min_lines defaults to 0 when neither source sets it.
    settings.min_lines = cli.min_lines ? *cli.min_lines : section.min_lines.value_or(0);
    // These fields come from the command line alone; the config section has no say in them.
    settings.no_gitignore = cli.no_gitignore;
    settings.follow_symlinks = cli.follow_symlinks;
    settings.workers = cli.workers;
    settings.output_dir = cli.output;
    settings.exit_code = cli.exit_code;
    // An exit status keeps only its low 8 bits: 256 would report success.
    if (cli.exit_code && (*cli.exit_code < 0 || *cli.exit_code > 255)) {
      error("--exit-code: " + std::to_string(*cli.exit_code) + " is outside 0-255, the exit codes a process can return");
    }
    settings.silent = cli.silent;
    // NO_COLOR in the environment turns colors off even without --no-colors.
    settings.no_colors = cli.no_colors || env.no_color;
    settings.version = kVersion;
  }
};

std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

// A decimal number with optional sign, fraction and exponent, or the words
// for infinity and not-a-number; the whole text must be used.
std::optional<double> parse_double(std::string_view text) {
  // A single leading plus is dropped because from_chars rejects it. A second sign after it, as in
  // +-1, is refused.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  // The parser below would also take "nan(...)".
  if (text.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0;
  // The whole text must be consumed: 0x10 stops after the 0, so it is refused.
  auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    // Out-of-range literals still mean something: a huge size or zero.
    if (r.ec == std::errc::result_out_of_range && r.ptr == text.data() + text.size()) {
      return std::strtod(std::string(text).c_str(), nullptr);
    }
    return std::nullopt;
  }
  return value;
}

}  // namespace

SettingsEnvironment process_environment() {
  SettingsEnvironment env;
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) {
    // Memory that ran out ends the run: it says nothing of the directory.
    throw_if_out_of_memory(ec);
    // Only the error text is kept; current_dir stays empty.
    env.current_dir_error = os_error_text(ec);
  } else {
    env.current_dir = std::move(cwd);
  }
  // Any value, even an empty one, sets no_color.
  env.no_color = std::getenv("NO_COLOR") != nullptr;
  // The production reader stops at kRustDiagnosticsLimit bytes, the same bound used for files.
  env.read_stdin = [](std::string* out) { return read_stdin(out, kRustDiagnosticsLimit); };
  return env;
}

ResolvedSettings resolve_settings(const Cli& cli) { return resolve_settings(cli, process_environment()); }

ResolvedSettings resolve_settings(const Cli& cli, const SettingsEnvironment& env) {
  // The steps run in this fixed order, which is also the order of the issues; configuration()
  // comes first because the others read section.
  Resolver r{cli, env, {}, {}, {}};
  r.configuration();
  r.categories();
  r.min_confidence();
  r.threshold();
  r.max_size();
  r.formats();
  r.reporters();
  r.frameworks();
  r.rust_diagnostics();
  r.scan_paths();
  r.the_rest();
  return {std::move(r.settings), std::move(r.issues)};
}

std::optional<uint64_t> parse_size(std::string_view text) {
  // The text is trimmed and lowercased, so "  500KB " and 500kb read alike.
  std::string lower(trim_unicode(text));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty()) return std::nullopt;
  std::string_view rest = lower;
  double unit = 1;
  static constexpr struct {
    std::string_view suffix;
    double unit;
  } kUnits[] = {{"gb", 1073741824.0}, {"mb", 1048576.0}, {"kb", 1024.0}, {"g", 1073741824.0},
                {"m", 1048576.0},     {"k", 1024.0},     {"b", 1.0}};
  for (const auto& u : kUnits) {
    // Only the first matching suffix is removed: 5 kib loses b, leaving 5 ki, which fails.
    if (rest.ends_with(u.suffix)) {
      rest.remove_suffix(u.suffix.size());
      unit = u.unit;
      break;
    }
  }
  // The number is trimmed again so 2 g works. A bare suffix leaves an empty text, which from_chars
  // rejects.
  std::optional<double> value = parse_double(trim_unicode(rest));
  // NaN and negatives are refused, while +inf passes and saturates below.
  if (!value || std::isnan(*value) || *value < 0) return std::nullopt;
  // Rounds to the nearest byte: 1.5mb gives 1572864, 0.4 gives 0 and 0.5 gives 1.
  double bytes = std::round(*value * unit);
  // This constant is 2^64. Anything at or above it, such as 1e30gb or inf, saturates to UINT64_MAX
  // and keeps the cast below in range.
  if (bytes >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(bytes);
}

FormatMap parse_formats_exts(std::string_view text) {
  FormatMap out;
  size_t pos = 0;
  // Using <= lets the loop take the empty piece after a trailing ';'. An empty text is one empty
  // piece, and pos = end + 1 past the size ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = trim_unicode(text.substr(pos, end - pos));
    pos = end + 1;
    // Only the first colon splits, so in typescript:.MTS,cts:x the text cts:x stays an extension.
    size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view format = trim_unicode(piece.substr(0, colon));
    std::string_view exts = piece.substr(colon + 1);
    std::vector<std::string> list;
    size_t p = 0;
    while (p <= exts.size()) {
      size_t comma = exts.find(',', p);
      if (comma == std::string_view::npos) comma = exts.size();
      std::string_view ext = trim_unicode(exts.substr(p, comma - p));
      if (!ext.empty()) list.emplace_back(ext);
      p = comma + 1;
    }
    // d: , , gives an empty list and is skipped, just like a piece with no format.
    if (format.empty() || list.empty()) continue;
    out[std::string(format)] = std::move(list);
  }
  return out;
}

std::vector<std::string> cli_or_config_list(const std::vector<std::string>& cli,
                                            const std::optional<std::vector<std::string>>& config) {
  if (!cli.empty()) return cli;
  if (config) return *config;
  return {};
}

}  // namespace vrn
