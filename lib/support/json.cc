#include "support/json.h"

namespace vrn {

std::optional<Json> parse_json(std::string_view text, std::string* err) {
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
