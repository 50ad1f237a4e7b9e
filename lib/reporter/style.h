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

// Writes the whole text to standard output in one call. False, with `err`
// set to the system's text, when it could not all be written (a pipe whose
// reader has gone, with SIGPIPE ignored).
bool write_stdout(std::string_view text, std::string* err = nullptr);

}  // namespace vrn
