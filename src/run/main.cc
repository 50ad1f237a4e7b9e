// velko: finds code nothing runs.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "cli/command_line.h"
#include "cli/listing.h"
#include "cli/resolve_settings.h"
#include "lang/language.h"
#include "reporter/escape.h"
#include "run/run_and_report.h"
#include "support/fatal.h"
#include "support/log.h"
#include "support/memory.h"

namespace {

void print_line(FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
}

// Ends the program for an exception that reached `main`.
[[noreturn]] void fatal_exception(const std::exception& e) {
  if (const auto* error = dynamic_cast<const std::system_error*>(&e);
      error != nullptr && error->code() == std::errc::not_enough_memory) {
    vrn::fatal_out_of_memory();
  }
  std::string shown;
  try {
    shown = vrn::visible(e.what());
  } catch (const std::bad_alloc&) {
    // No memory left to show it in: that says enough.
    vrn::fatal_out_of_memory();
  }
  vrn::fatal(shown);
}

int velko_main(int argc, char** argv) {
  vrn::Cli cli = vrn::parse_command_line(argc, argv);

  if (cli.list) {
    for (std::string_view format : vrn::supported_formats()) print_line(stdout, std::string(format));
    return 0;
  }
  // Before anything is read or written that a second start would repeat.
  if (!cli.list_frameworks && !cli.debug) vrn::restart_with_huge_page_heap(argv);

  vrn::ResolvedSettings resolved = vrn::resolve_settings(cli);
  bool any_error = false;
  for (const vrn::ConfigIssue& issue : resolved.issues) {
    // Messages quote the command line, the configuration and framework
    // files and paths, none of which may drive the terminal.
    print_line(stderr, (issue.is_error ? "Error: " : "Warning: ") + vrn::visible(issue.message));
    any_error = any_error || issue.is_error;
  }
  if (any_error) return 1;

  if (cli.list_frameworks) {
    print_line(stdout, vrn::list_frameworks_text(resolved.settings.frameworks));
    return 0;
  }
  if (cli.debug) {
    print_line(stdout, vrn::debug_json(resolved.settings));
    return 0;
  }

  vrn::init_logging();
  return vrn::run_and_report(resolved.settings);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (velko | head -1) must not kill the run before
  // the report files are written: writes to it fail with EPIPE instead, the
  // console reporter that lost its output fails, and the exit code is the
  // reporter-failure code 1.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a file-size limit (ulimit -f) must not kill the run in the
  // middle of a report: the write fails with EFBIG instead, as on a full
  // disk, that reporter fails and removes its temporary file, and the
  // others still write theirs.
  std::signal(SIGXFSZ, SIG_IGN);
  vrn::set_up_heaps();
  int code = 0;
  // An exception that reaches here (memory exhausted, or no file
  // descriptor came free, say) is an internal failure: exit code 101 with
  // its message, like every other. The worker threads hand theirs on to
  // the thread that waits for them, so they all end up here. Memory that
  // ran out is named in plain words, by a path that needs none.
  try {
    code = velko_main(argc, argv);
  } catch (const std::bad_alloc&) {
    vrn::fatal_out_of_memory();
  } catch (const std::exception& e) {
    fatal_exception(e);
  } catch (...) {
    vrn::fatal("unexpected exception");
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return code;
}
