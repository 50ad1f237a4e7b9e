// A small table-driven parser: exact long names (no abbreviations), "-" as
// an ordinary value, "--" ending the options, only --categories and
// --reporters split at ',', and a second occurrence of a single-value
// option or flag rejected.
#include "cli/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "cli/settings.h"
#include "finder/worker_pool.h"
#include "reporter/escape.h"
#include "support/utf8.h"

namespace vrn {

namespace {

// The value of each id indexes Parser::seen_, so the 28 ids must fit its 32 slots; Paths has a
// slot but no spec.
enum class ArgId {
  Paths, Categories, MinConfidence, MinLines, Entry, Config, FrameworksConfig, Framework, NoFrameworks,
  RustDiagnostics, Ignore, IncludeTests, IncludeEntryExports, Formats, FormatsExts, Reporters, Output, Threshold,
  ExitCode, NoGitignore, FollowSymlinks, MaxSize, Workers, NoColors, Silent, List, ListFrameworks, Debug,
};

// Only Flag (takes no value) and Path (skips the UTF-8 check) change how a value is read; store
// chooses each numeric range by ArgId, not by this type.
enum class ValueType { Flag, Text, Path, U8, U32, I32, Usize, F64 };
// Only Once is tested, in apply; Repeat and RepeatSplit both allow repeats, and splitting at
// commas is done by store for the ids that need it.
enum class Occurs { Once, Repeat, RepeatSplit };

struct ArgSpec {
  ArgId id;
  char short_name;  // 0 when none
  std::string_view long_name;
  std::string_view value_name;
  ValueType type;
  Occurs occurs;
  std::string_view help;
};

// The help lists options in this order. -h and -V are handled before this table is searched, so a
// spec with either letter could never be reached. A short letter shared by two specs resolves to
// the later one.
constexpr ArgSpec kArgs[] = {
    {ArgId::Categories, 0, "categories", "LIST", ValueType::Text, Occurs::RepeatSplit,
     "Findings to report: unused-file, unused-export, unused-symbol, unused-import, unused-member, or `all`"},
    {ArgId::MinConfidence, 0, "min-confidence", "N", ValueType::U8, Occurs::Once,
     "Drop findings below this confidence, 0-100 (default: 60)"},
    {ArgId::MinLines, 0, "min-lines", "N", ValueType::U32, Occurs::Once,
     "Only report declarations and unused files spanning at least this many lines"},
    {ArgId::Entry, 0, "entry", "GLOB", ValueType::Text, Occurs::Repeat,
     "Treat files matching this glob as entry points (repeatable)"},
    {ArgId::Config, 'c', "config", "FILE", ValueType::Path, Occurs::Once,
     "dormi config file to read the dead-code section from (default: .dormi.json, .config/dormi.json, "
     ".config/.dormi.json or package.json in the working directory)"},
    {ArgId::FrameworksConfig, 0, "frameworks-config", "FILE", ValueType::Path, Occurs::Once,
     "Framework definitions to add to the built-in ones, as YAML or JSON (default: "
     "velko.frameworks.{yaml,yml,json} in the working directory)"},
    {ArgId::Framework, 0, "framework", "NAME", ValueType::Text, Occurs::Repeat,
     "Treat this framework as present at the scan roots (repeatable)"},
    {ArgId::NoFrameworks, 0, "no-frameworks", "", ValueType::Flag, Occurs::Once,
     "Do not detect frameworks; only manifests, conventions and --entry decide where the program starts"},
    {ArgId::RustDiagnostics, 0, "rust-diagnostics", "FILE", ValueType::Path, Occurs::Once,
     "Rust dead code from the compiler: a file of `cargo check --message-format=json` output, or `-` to read it "
     "from stdin"},
    {ArgId::Ignore, 0, "ignore", "GLOB", ValueType::Text, Occurs::Repeat, "Skip files matching this glob (repeatable)"},
    {ArgId::IncludeTests, 0, "include-tests", "", ValueType::Flag, Occurs::Once,
     "Report dead code inside test, fixture and example files"},
    {ArgId::IncludeEntryExports, 0, "include-entry-exports", "", ValueType::Flag, Occurs::Once,
     "Report exports of entry-point files, which are usually a public API; they score 25 at most, so they show "
     "only with --min-confidence 25 or lower"},
    {ArgId::Formats, 0, "format", "FORMAT", ValueType::Text, Occurs::Repeat,
     "Restrict the scan to these formats (repeatable)"},
    {ArgId::FormatsExts, 0, "formats-exts", "MAP", ValueType::Text, Occurs::Once,
     "Extra extension mappings, e.g. \"typescript:mts,cts;python:pyw\""},
    {ArgId::Reporters, 'r', "reporters", "LIST", ValueType::Text, Occurs::RepeatSplit,
     "Reporters to run, comma-separated (default: console)"},
    {ArgId::Output, 'o', "output", "DIR", ValueType::Path, Occurs::Once,
     "Directory for reporters that write files [default: report]"},
    {ArgId::Threshold, 0, "threshold", "PERCENT", ValueType::F64, Occurs::Once,
     "Fail when dead code exceeds this percentage of the codebase"},
    {ArgId::ExitCode, 0, "exit-code", "CODE", ValueType::I32, Occurs::Once,
     "Exit with this code when anything is found"},
    {ArgId::NoGitignore, 0, "no-gitignore", "", ValueType::Flag, Occurs::Once, "Do not read .gitignore while walking"},
    {ArgId::FollowSymlinks, 0, "follow-symlinks", "", ValueType::Flag, Occurs::Once, "Follow symbolic links"},
    {ArgId::MaxSize, 0, "max-size", "SIZE", ValueType::Text, Occurs::Once,
     "Skip files larger than this, e.g. 500kb"},
    {ArgId::Workers, 0, "workers", "N", ValueType::Usize, Occurs::Once,
     "Number of worker threads, 0-1024 (default: 0, which takes VELKO_THREADS or else one per logical processor)"},
    {ArgId::NoColors, 0, "no-colors", "", ValueType::Flag, Occurs::Once, "Disable colored output"},
    {ArgId::Silent, 's', "silent", "", ValueType::Flag, Occurs::Once,
     "Drop the console reporters; file reporters still run, and each still prints its \"saved to\" line"},
    {ArgId::List, 0, "list", "", ValueType::Flag, Occurs::Once, "Print the formats velko can analyze and exit"},
    {ArgId::ListFrameworks, 0, "list-frameworks", "", ValueType::Flag, Occurs::Once,
     "Print the frameworks velko can recognise, and what gives each away, and exit"},
    {ArgId::Debug, 0, "debug", "", ValueType::Flag, Occurs::Once, "Print the resolved configuration as JSON and exit"},
};

// Ties the help of --workers, which spells out 1024, to the limit that store enforces.
static_assert(kMaxThreads == 1024, "the help of --workers names the limit");

constexpr std::string_view kAbout = "Find dead code: unused files, exports, declarations and imports";
constexpr std::string_view kLongAbout =
    "velko finds code nothing runs.\n\n"
    "It builds the import graph from the project's entry points, walks it, and reports what it never reaches. "
    "Every finding carries a confidence score and the reasons it might be wrong, because static analysis of "
    "JavaScript and Python cannot be certain and a tool that pretends otherwise gets ignored.";
constexpr std::string_view kUsage = "Usage: velko [OPTIONS] [PATH]...";

std::string arg_label(const ArgSpec& spec) {
  // Four spaces take the place of a missing "-x, " so long names line up: "-o, --output <DIR>" and
  // "    --entry <GLOB>".
  std::string s = spec.short_name ? std::string("-") + spec.short_name + ", " : std::string("    ");
  s += "--";
  s += spec.long_name;
  if (spec.type != ValueType::Flag) {
    s += " <";
    s += spec.value_name;
    s += '>';
  }
  return s;
}

std::string help_text(bool long_help) {
  std::string out(long_help ? kLongAbout : kAbout);
  out += "\n\n";
  out += kUsage;
  out += "\n\nArguments:\n  [PATH]...  Paths to scan (default: the current directory)\n\nOptions:\n";
  size_t width = 0;
  // The widest label sets the help column, and each line pads to it plus two spaces. The -h and -V
  // labels are not measured but are shorter, so the padding count never goes negative.
  for (const ArgSpec& spec : kArgs) width = std::max(width, arg_label(spec).size());
  auto line = [&](const std::string& label, std::string_view help) {
    out += "  ";
    out += label;
    out.append(width - label.size() + 2, ' ');
    out += help;
    out += '\n';
  };
  for (const ArgSpec& spec : kArgs) line(arg_label(spec), spec.help);
  line("-h, --help", long_help ? "Print help (see a summary with '-h')" : "Print help (see more with '--help')");
  line("-V, --version", "Print version");
  return out;
}

std::string error_text(const std::string& message) {
  return "error: " + message + "\n\n" + std::string(kUsage) + "\n\nFor more information, try '--help'.\n";
}

// Decimal integer with an optional sign, within [lo, hi].
using Wide = __int128;

// Digits are built from the least significant end. For a negative v, % gives a negative remainder,
// so each digit is taken by its absolute value instead of negating v first; for -2147483648, the
// remainders -8, -4 and so on give "2147483648", and the sign is added at the end.
std::string wide_text(Wide v) {
  if (v == 0) return "0";
  bool negative = v < 0;
  std::string digits;
  while (v != 0) {
    int d = static_cast<int>(v % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (d < 0 ? -d : d)));
    v /= 10;
  }
  return negative ? "-" + digits : digits;
}

bool parse_integer(std::string_view text, Wide lo, Wide hi, bool allow_minus, Wide* out, std::string* err) {
  std::string_view digits = text;
  bool negative = false;
  // '+' is always allowed, '-' only with allow_minus. So "-1" is a digit error for --workers but a
  // range error, "-1 is not in 0..255", for --min-confidence, where "-0" reads as 0.
  if (!digits.empty() && (digits[0] == '+' || (allow_minus && digits[0] == '-'))) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) {
    *err = "invalid digit found in string";
    return false;
  }
  Wide value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      *err = "invalid digit found in string";
      return false;
    }
    // Saturate well above every accepted range.
    if (value < (Wide(1) << 100)) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < lo || value > hi) {
    *err = std::string(text) + " is not in " + wide_text(lo) + ".." + wide_text(hi);
    return false;
  }
  *out = value;
  return true;
}

// Decimal float with optional sign and exponent, or inf/infinity/nan in any
// case. Hexadecimal forms and blanks are refused.
bool parse_float(std::string_view text, double* out) {
  std::string_view body = text;
  bool negative = false;
  // The sign is split off only to match inf and nan; strtod later reads the full text, sign
  // included.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  std::string lower;
  for (char c : body) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "inf" || lower == "infinity") {
    *out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (lower == "nan") {
    *out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  size_t i = 0, n = body.size();
  size_t int_digits = 0, frac_digits = 0;
  while (i < n && body[i] >= '0' && body[i] <= '9') ++i, ++int_digits;
  if (i < n && body[i] == '.') {
    ++i;
    while (i < n && body[i] >= '0' && body[i] <= '9') ++i, ++frac_digits;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, but "." and "e3"
  // fail.
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < n && (body[i] == '+' || body[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && body[i] >= '0' && body[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // Any trailing character refuses the text, including blanks and the 'x' of "0x1", which stops
  // the digit scan.
  if (i != n) return false;
  // strtod needs a NUL-terminated string, which a string_view may not be.
  std::string copy(text);
  *out = std::strtod(copy.c_str(), nullptr);
  return true;
}

void split_into(std::vector<std::string>* out, std::string_view value) {
  size_t start = 0;
  while (true) {
    // Every comma starts a new item and empty items are kept: "a,,b" gives a, "", b, and an empty
    // value gives one empty item.
    size_t comma = value.find(',', start);
    out->emplace_back(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParseOutcome run() {
    ParseOutcome out;
    bool only_positional = false;
    for (size_t i = 0; i < args_.size(); ++i) {
      const std::string& arg = args_[i];
      // After "--" everything is a path, and so is a lone "-", an empty argument or anything not
      // starting with '-'.
      if (only_positional || arg == "-" || arg.empty() || arg[0] != '-') {
        out.cli.paths.emplace_back(arg);
        continue;
      }
      if (arg == "--") {
        only_positional = true;
        continue;
      }
      // "--" plus at least one character is a long option; any other dash form is a cluster of
      // short options such as "-sr".
      if (arg.size() > 2 && arg[1] == '-') {
        if (!long_option(arg, &i, &out)) return out;
      } else {
        if (!short_options(arg, &i, &out)) return out;
      }
      // Help or version stops parsing at once, so later arguments are not checked, even bad ones.
      if (out.kind != ParseOutcome::Kind::Run) return out;
    }
    return out;
  }

 private:
  bool fail(ParseOutcome* out, const std::string& message) {
    // Always returns false, so callers can return its result directly; exit code 2 matches the
    // status parse_command_line exits with.
    out->kind = ParseOutcome::Kind::Error;
    // The message quotes the arguments as typed.
    out->text = error_text(visible(message));
    out->exit_code = 2;
    return false;
  }

  // Whether a token can be taken as the value of the option before it.
  static bool looks_like_value(const std::string& token) {
    // So "--exit-code -3" and "--threshold -.5" take the next token, while "--output --silent"
    // reports a missing value instead of taking the option as a path.
    if (token.empty() || token[0] != '-' || token == "-") return true;
    // Negative numbers are values, not options.
    return token.size() > 1 && (std::isdigit(static_cast<unsigned char>(token[1])) || token[1] == '.');
  }

  bool take_value(const ArgSpec& spec, const std::string& shown, std::optional<std::string> attached, size_t* i,
                  ParseOutcome* out, std::string* value) {
    // An attached value, as in "--x=v" or "-ov", is taken even when it starts with '-'; only a
    // separate token is screened.
    if (attached) {
      *value = *attached;
      return true;
    }
    if (*i + 1 >= args_.size() || !looks_like_value(args_[*i + 1])) {
      return fail(out, "a value is required for '" + shown + " <" + std::string(spec.value_name) +
                           ">' but none was supplied");
    }
    *value = args_[++*i];
    return true;
  }

  bool long_option(const std::string& arg, size_t* i, ParseOutcome* out) {
    std::string_view body = std::string_view(arg).substr(2);
    std::optional<std::string> attached;
    // Splits at the first '=', so "--entry=a=b" gives "a=b", and "--entry=" gives an empty value
    // rather than a missing one.
    size_t eq = body.find('=');
    if (eq != std::string_view::npos) {
      attached = std::string(body.substr(eq + 1));
      body = body.substr(0, eq);
    }
    // --help and --version are not in kArgs, so they are matched first, and neither accepts a
    // value.
    if (body == "help" || body == "version") {
      if (attached) return fail(out, "unexpected value '" + *attached + "' for '--" + std::string(body) + "' found; no more were expected");
      out->kind = body == "help" ? ParseOutcome::Kind::Help : ParseOutcome::Kind::Version;
      out->text = body == "help" ? help_text(true) : std::string("velko ") + kVersion + "\n";
      return true;
    }
    for (const ArgSpec& spec : kArgs) {
      if (spec.long_name != body) continue;
      return apply(spec, "--" + std::string(body), attached, i, out);
    }
    // Quotes the whole argument, with any "=value", and turns invalid UTF-8 into readable text.
    return fail(out, "unexpected argument '" + utf8_lossy(arg) + "' found");
  }

  bool short_options(const std::string& arg, size_t* i, ParseOutcome* out) {
    for (size_t k = 1; k < arg.size(); ++k) {
      char c = arg[k];
      // -h or -V anywhere in a cluster wins at once, and the letters after it are never read.
      if (c == 'h' || c == 'V') {
        out->kind = c == 'h' ? ParseOutcome::Kind::Help : ParseOutcome::Kind::Version;
        out->text = c == 'h' ? help_text(false) : std::string("velko ") + kVersion + "\n";
        return true;
      }
      const ArgSpec* found = nullptr;
      for (const ArgSpec& spec : kArgs) {
        if (spec.short_name == c) found = &spec;
      }
      if (!found) return fail(out, "unexpected argument '-" + utf8_lossy(std::string(1, c)) + "' found");
      std::string shown = std::string("-") + c;
      // A flag uses one letter and the loop moves on, so "-s" can be grouped with others.
      if (found->type == ValueType::Flag) {
        if (!apply(*found, shown, std::nullopt, i, out)) return false;
        continue;
      }
      // The rest of the cluster, if any, is the value ("-oout", "-o=out").
      std::optional<std::string> attached;
      // A value-taking letter ends the cluster: "-oout" and "-o=out" both give "out", while "-o"
      // alone takes the next argument.
      if (k + 1 < arg.size()) {
        std::string rest = arg.substr(k + 1);
        if (rest[0] == '=') rest.erase(0, 1);
        attached = rest;
      }
      return apply(*found, shown, attached, i, out);
    }
    return true;
  }

  bool apply(const ArgSpec& spec, const std::string& shown, std::optional<std::string> attached, size_t* i,
             ParseOutcome* out) {
    size_t index = static_cast<size_t>(spec.id);
    // A second use fails even when it repeats the same value; every flag is Once.
    if (spec.occurs == Occurs::Once && seen_[index]) {
      return fail(out, "the argument '" + arg_label_plain(spec) + "' cannot be used multiple times");
    }
    seen_[index] = true;
    if (spec.type == ValueType::Flag) {
      if (attached) {
        return fail(out, "unexpected value '" + *attached + "' for '" + shown + "' found; no more were expected");
      }
      set_flag(spec.id, &out->cli);
      return true;
    }
    std::string value;
    if (!take_value(spec, shown, std::move(attached), i, out, &value)) return false;
    // Path values may hold any bytes the file system allows; every other value must be valid
    // UTF-8.
    if (spec.type != ValueType::Path && !is_valid_utf8(value)) {
      return fail(out, "invalid UTF-8 was detected in one or more arguments");
    }
    return store(spec, value, out);
  }

  // Like arg_label but without the short form, so errors name "--output <DIR>" even when "-o" was
  // typed.
  static std::string arg_label_plain(const ArgSpec& spec) {
    std::string s = "--" + std::string(spec.long_name);
    if (spec.type != ValueType::Flag) s += " <" + std::string(spec.value_name) + ">";
    return s;
  }

  static void set_flag(ArgId id, Cli* cli) {
    switch (id) {
      case ArgId::NoFrameworks: cli->no_frameworks = true; break;
      case ArgId::IncludeTests: cli->include_tests = true; break;
      case ArgId::IncludeEntryExports: cli->include_entry_exports = true; break;
      case ArgId::NoGitignore: cli->no_gitignore = true; break;
      case ArgId::FollowSymlinks: cli->follow_symlinks = true; break;
      case ArgId::NoColors: cli->no_colors = true; break;
      case ArgId::Silent: cli->silent = true; break;
      case ArgId::List: cli->list = true; break;
      case ArgId::ListFrameworks: cli->list_frameworks = true; break;
      case ArgId::Debug: cli->debug = true; break;
      // Ids with no case here fall through and set nothing.
      default: break;
    }
  }

  bool store(const ArgSpec& spec, const std::string& value, ParseOutcome* out) {
    Cli& cli = out->cli;
    auto invalid = [&](const std::string& why) {
      return fail(out, "invalid value '" + utf8_lossy(value) + "' for '" + arg_label_plain(spec) + "': " + why);
    };
    Wide n = 0;
    std::string err;
    switch (spec.id) {
      // Repeats append, so "-r a,b -r c" gives a, b and c.
      case ArgId::Categories: split_into(&cli.categories, value); return true;
      case ArgId::Reporters: split_into(&cli.reporters, value); return true;
      case ArgId::Entry: cli.entry.push_back(value); return true;
      case ArgId::Framework: cli.framework.push_back(value); return true;
      case ArgId::Ignore: cli.ignore.push_back(value); return true;
      case ArgId::Formats: cli.formats.push_back(value); return true;
      case ArgId::FormatsExts: cli.formats_exts = value; return true;
      case ArgId::MaxSize: cli.max_size = value; return true;
      case ArgId::Config: cli.config = fs::path(value); return true;
      case ArgId::FrameworksConfig: cli.frameworks_config = fs::path(value); return true;
      case ArgId::RustDiagnostics: cli.rust_diagnostics = fs::path(value); return true;
      case ArgId::Output: cli.output = fs::path(value); return true;
      case ArgId::MinConfidence:
        // Each range matches the field's type, so the casts that follow cannot wrap.
        if (!parse_integer(value, 0, 255, true, &n, &err)) return invalid(err);
        cli.min_confidence = static_cast<uint8_t>(n);
        return true;
      case ArgId::MinLines:
        if (!parse_integer(value, 0, Wide(4294967295LL), true, &n, &err)) return invalid(err);
        cli.min_lines = static_cast<uint32_t>(n);
        return true;
      case ArgId::ExitCode:
        if (!parse_integer(value, Wide(-2147483648LL), Wide(2147483647LL), true, &n, &err)) return invalid(err);
        cli.exit_code = static_cast<int32_t>(n);
        return true;
      case ArgId::Workers:
        // A count the system could not give is refused here, by its limit.
        if (!parse_integer(value, 0, Wide(kMaxThreads), false, &n, &err)) return invalid(err);
        cli.workers = static_cast<size_t>(n);
        return true;
      case ArgId::Threshold: {
        double d = 0;
        // inf and nan are accepted because parse_float accepts them.
        if (!parse_float(value, &d)) return invalid("invalid float literal");
        cli.threshold = d;
        return true;
      }
      default:
        return true;
    }
  }

  // Borrowed, so the vector must outlive the Parser; parse_arguments uses both within a single
  // expression.
  const std::vector<std::string>& args_;
  // One slot per ArgId, indexed by the id's value.
  bool seen_[32] = {};
};

}  // namespace

ParseOutcome parse_arguments(const std::vector<std::string>& args) { return Parser(args).run(); }

Cli parse_command_line(int argc, char** argv) {
  std::vector<std::string> args;
  // argv[0] is skipped, so args holds only the user's arguments.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  ParseOutcome outcome = parse_arguments(args);
  // Only Run returns. Help and version text goes to stdout with status 0, an error to stderr with
  // status 2, and neither of those returns.
  switch (outcome.kind) {
    case ParseOutcome::Kind::Run:
      return std::move(outcome.cli);
    case ParseOutcome::Kind::Help:
    case ParseOutcome::Kind::Version:
      std::fwrite(outcome.text.data(), 1, outcome.text.size(), stdout);
      std::fflush(stdout);
      std::exit(0);
    case ParseOutcome::Kind::Error:
      break;
  }
  std::fwrite(outcome.text.data(), 1, outcome.text.size(), stderr);
  std::fflush(stderr);
  std::exit(2);
}

}  // namespace vrn
