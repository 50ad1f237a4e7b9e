// File paths named in the commands of a manifest's "scripts".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrn {

// The command cut at Unicode white space, '&', ';' and '|'; the pieces that
// do not begin with '-' and end with "." and an analysed extension, in
// order. Quotes are kept, so a quoted path is not taken.
std::vector<std::string> script_file_tokens(std::string_view command);

}  // namespace vrn
