#include "support/json.h"

#include <iterator>

#include "support/json_builder.h"
#include "support/utf8.h"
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

// "parse error at line L, column C: " for the byte at `at`.
std::string error_at(std::string_view text, size_t at) {
  size_t line = 1;
  size_t line_start = 0;
  for (size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(at - line_start + 1) + ": ";
}

}  // namespace

ParsedJson parse_json(std::string_view text, std::string* err, PastMaxDepth past) {
  if (size_t at = past == PastMaxDepth::Refuse ? too_deep_at(text) : text.size(); at < text.size()) {
    if (err) *err = error_at(text, at) + "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return {};
  }
  JsonBuilder builder(kMaxJsonDepth, false, past);
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
      if (err) *err = json_error_text(builder.error());
      return {};
    }
  } catch (const Json::exception& e) {
    if (err) *err = json_error_text(e.what());
    return {};
  }
  // The library reads a NUL byte as the end of the text. In a string one
  // is refused, so after a value that parsed the first NUL is where more
  // text follows the value.
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    if (err) {
      *err = error_at(text, nul) + "syntax error while parsing value - unexpected NUL byte; expected end of input";
    }
    return {};
  }
  return builder.take();
}

namespace {

bool has_elements(const Json& v) { return (v.is_array() || v.is_object()) && !v.empty(); }

}  // namespace

void free_json(Json* value) noexcept {
  // The containers being emptied, outermost first. Each step removes the
  // last element of the innermost one, or, when that element holds
  // elements itself, goes into it: an element is removed only once it is
  // a scalar or empty, which frees without allocating.
  Json* open[kMaxJsonDepth + 1];
  size_t depth = 0;
  if (has_elements(*value)) open[depth++] = value;
  while (depth > 0) {
    Json& v = *open[depth - 1];
    if (v.empty()) {
      --depth;
      continue;
    }
    if (v.is_array()) {
      auto& elements = v.get_ref<Json::array_t&>();
      Json& last = elements.back();
      if (has_elements(last) && depth < std::size(open)) {
        open[depth++] = &last;
      } else {
        elements.pop_back();
      }
    } else {
      auto& members = v.get_ref<Json::object_t&>();
      auto last = std::prev(members.end());
      if (has_elements(last->second) && depth < std::size(open)) {
        open[depth++] = &last->second;
      } else {
        members.erase(last);
      }
    }
  }
  *value = nullptr;
}

std::string json_error_text(std::string_view what) {
  size_t close = what.find("] ");
  if (close != std::string_view::npos) what.remove_prefix(close + 2);
  constexpr std::string_view kLastRead = "; last read: '";
  size_t start = what.find(kLastRead);
  if (start == std::string_view::npos) return utf8_lossy(what);
  start += kLastRead.size();
  // The token ends at the quote before "; expected ...", or else at the
  // message's last character.
  size_t end = what.rfind("'; expected ");
  if (end == std::string_view::npos || end < start) {
    if (!what.ends_with('\'')) return utf8_lossy(what);
    end = what.size() - 1;
  }
  std::string out(what.substr(0, start));
  out += clip_value(what.substr(start, end - start));
  out += what.substr(end);
  // The token ends where the parser stopped, which may be inside a
  // character.
  if (!is_valid_utf8(out)) out = utf8_lossy(out);
  return out;
}

}  // namespace vrn
