#include "support/json.h"

namespace vrn {

namespace {

// The position of the first bracket that opens a level deeper than
// kMaxJsonDepth, outside strings; text.size() when there is none. One pass
// with no allocation, before the parser builds anything.
size_t too_deep_at(std::string_view text) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

std::optional<Json> parse_json(std::string_view text, std::string* err) {
  if (size_t at = too_deep_at(text); at < text.size()) {
    if (err) {
      size_t line = 1;
      size_t line_start = 0;
      for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
          ++line;
          line_start = i + 1;
        }
      }
      *err = "parse error at line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1) +
             ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    }
    return std::nullopt;
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (err) {
      // Drop the library's "[json.exception.parse_error.101] " tag.
      std::string_view what = e.what();
      size_t close = what.find("] ");
      *err = std::string(close == std::string_view::npos ? what : what.substr(close + 2));
    }
    return std::nullopt;
  }
}

}  // namespace vrn
