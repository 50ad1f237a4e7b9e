/*
 * Maps each Style to the escape sequences that open and close it, and writes console text to
 * standard output. paint and style_start/style_end all read the one sequences() table.
 */
#include "reporter/style.h"

#include <cerrno>
#include <cstdio>

#include "support/file.h"

namespace vrn {

namespace {

struct Sequences {
  std::string_view before;
  std::string_view after;
};

Sequences sequences(Style style) {
  switch (style) {
    case Style::Bold:
      return {"\x1b[1m", "\x1b[22m"};
    case Style::Green:
      return {"\x1b[32m", "\x1b[39m"};
    case Style::BoldGreen:
      return {"\x1b[1m\x1b[32m", "\x1b[39m\x1b[22m"};
    case Style::Grey:
      return {"\x1b[90m", "\x1b[39m"};
    case Style::Red:
      return {"\x1b[31m", "\x1b[39m"};
  }
  return {};
}

}  // namespace

std::string_view style_start(Style style) { return sequences(style).before; }

std::string_view style_end(Style style) { return sequences(style).after; }

void paint(std::string* out, Style style, std::string_view text, bool no_colors) {
  paint_with(out, style, no_colors, [&](std::string* o) { o->append(text); });
}

bool write_stdout(std::string_view text, std::string* err) {
  std::clearerr(stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // fflush reports errors that the buffered fwrite hid; the flag is cleared before and after so
  // neither an earlier nor this failure marks later calls.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  int e = errno;
  std::clearerr(stdout);
  if (err) *err = os_error_text(e);
  return false;
}

}  // namespace vrn
