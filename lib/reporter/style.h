// ANSI colours of the console listing. Only the caller's no_colors switch
// decides whether they are written; whether standard output is a terminal
// plays no part.
#pragma once

#include <string>
#include <string_view>

namespace vrn {

enum class Style { Bold, Green, BoldGreen, Grey, Red };

// Appends `text`, wrapped in the style's sequences unless `no_colors`.
void paint(std::string* out, Style style, std::string_view text, bool no_colors);

// The sequences that start and end a style.
std::string_view style_start(Style style);
std::string_view style_end(Style style);

// paint() for text that append(out) writes in place, so that a long
// listing makes no string of its own for each piece.
template <typename Append>
void paint_with(std::string* out, Style style, bool no_colors, const Append& append) {
  if (!no_colors) out->append(style_start(style));
  append(out);
  if (!no_colors) out->append(style_end(style));
}

// Writes the whole text to standard output in one call. False, with `err`
// set to the system's text, when it could not all be written (a pipe whose
// reader has gone, with SIGPIPE ignored).
bool write_stdout(std::string_view text, std::string* err = nullptr);

}  // namespace vrn
