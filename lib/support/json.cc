#include "support/json.h"

#include "support/value_text.h"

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
    if (err) *err = json_error_text(e.what());
    return std::nullopt;
  }
}

std::string json_error_text(std::string_view what) {
  size_t close = what.find("] ");
  if (close != std::string_view::npos) what.remove_prefix(close + 2);
  constexpr std::string_view kLastRead = "; last read: '";
  size_t start = what.find(kLastRead);
  if (start == std::string_view::npos) return std::string(what);
  start += kLastRead.size();
  // The token ends at the quote before "; expected ...", or else at the
  // message's last character.
  size_t end = what.rfind("'; expected ");
  if (end == std::string_view::npos || end < start) {
    if (!what.ends_with('\'')) return std::string(what);
    end = what.size() - 1;
  }
  std::string out(what.substr(0, start));
  out += clip_value(what.substr(start, end - start));
  out += what.substr(end);
  return out;
}

}  // namespace vrn
